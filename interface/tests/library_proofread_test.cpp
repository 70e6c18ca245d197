// Proofreading through the app's bindings over the real shared library: the check list,
// a chapter's issues with their UTF-16 offsets, and the stored settings.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryProofreadTest : public LibraryFixture {};

TEST_F(LibraryProofreadTest, ChecksIssuesAndSettingsCrossTheInterface) {
    const std::vector<ProofreadCheckInfo> checks = bindings::proofreadChecks();
    ASSERT_EQ(checks.size(), 15u);
    EXPECT_EQ(checks[3].id, "passive_voice");
    EXPECT_EQ(checks[13].label, "Show, Don't Tell (AI)");
    EXPECT_TRUE(checks[14].requiresAi);

    const Document document = bindings::documentFromHtml("<p>Caf\u00e9 \U0001F600 she felt the door was opened.</p>");
    const auto issues =
        bindings::proofreadDocument(document, {ProofreadCheck::passiveVoice, ProofreadCheck::filterWord});
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].check, ProofreadCheck::filterWord);
    EXPECT_EQ(issues[0].span, (TextSpan{0, 8, 16}));
    EXPECT_EQ(issues[1].label, "Passive Voice");
    EXPECT_EQ(issues[1].span, (TextSpan{0, 26, 36}));

    EXPECT_EQ(library->proofreadSettings().checks.size(), 15u);
    const ProofreadSettings chosen{true, {ProofreadCheck::cliche, ProofreadCheck::wordEcho}, true};
    library->proofreadSettingsSave(chosen);
    EXPECT_EQ(library->proofreadSettings(),
              (ProofreadSettings{true, {ProofreadCheck::wordEcho, ProofreadCheck::cliche}, true}));
}

}  // namespace
}  // namespace quenbar
