// The writer's AI help as the app reaches it, through the real shared library.

#include <gtest/gtest.h>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Sends proofreading, rewrite and completion calls through the bindings and compares the results
// with exact texts. A passage becomes a prompt, and a model's reply becomes issues placed in the
// document. Refusals have to arrive as CoreError with kind and message intact.
TEST(WriterActionsBindings, ProofreadPromptAndReplyCrossTheInterface) {
    const std::vector<ProofreadCheck> checks{ProofreadCheck::cliche};
    const WritingPrompt prompt = bindings::proofreadRequest("Cold as ice.", "fr", checks);
    EXPECT_EQ(prompt.passage, "Passage:\n\nCold as ice.");
    EXPECT_NE(prompt.system.find("\nOnly return cliche issues.\nWrite explanations and suggestions in fr."), std::string::npos);

    const auto issues = bindings::proofreadReplyParse(
        "Cold as ice.", DocPosition{4, 10},
        R"({"issues":[{"type":"cliche","text":"Cold as ice","explanation":"Worn.","suggestion":"Rime-cold."}]})", checks);
    ASSERT_EQ(issues.size(), 1u);
    // The quote starts at the passage's first character, so the span runs from offset 10 to 10 +
    // 11 = 21 in block 4.
    EXPECT_EQ(issues[0].span, (TextSpan{4, 10, 21}));
    EXPECT_EQ(issues[0].suggestion, std::optional<std::string>("Rime-cold."));

    try {
        bindings::proofreadReplyParse("x", DocPosition{0, 0}, "no object", checks);
        FAIL() << "an unreadable reply was accepted";
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(e.what(), "The model returned unreadable proofreading results. Try again.");
    }
}

TEST(WriterActionsBindings, RewriteRefusalsKeepTheCoresMessage) {
    EXPECT_EQ(bindings::rewriteRequest(" Rain. ", "shorter", "", "und").passage, "Rain.");
    try {
        // The passage is empty as well, yet the message expected is the one about the action.
        bindings::rewriteRequest("", "poetic", "", "und");
        FAIL() << "an unknown action was accepted";
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(e.what(), "Choose a rewrite action.");
    }
    // The quotes and the second line go, and a space is put before the word because "and" ends
    // without one.
    EXPECT_EQ(bindings::completionFilter("He ran and", "\"fast\" \nmore"), std::optional<std::string>(" fast"));
}

}  // namespace
}  // namespace quenbar
