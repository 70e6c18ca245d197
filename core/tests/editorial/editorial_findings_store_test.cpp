/*
 * Checks how a finding is written to its table, how it reads back when columns hold unexpected
 * values, and which findings are chosen for the client. Each test starts from the one finding the
 * fixture adds. f.column evaluates SQL on the stored row, while stored() goes through
 * load_finding, so the raw row and the loaded finding can be compared with expectations
 * separately.
 */
#include <gtest/gtest.h>

#include "editorial/findings.h"
#include "support/findings_library.h"

namespace quenbar::editorial::findings {
namespace {

struct FindingsStoreTest : ::testing::Test {
    testing::FindingsLibrary f;
    // Members are initialised in the order they are declared, so f has to stay above id, whose
    // initialiser uses it.
    std::string id = f.add("k", "Grey", "style", Severity::major, {f.in_one("grey")});

    Finding stored() {
        auto lock = f.lib.library->lock();
        return load_finding(lock.connection(), f.book, id);
    }
};

TEST_F(FindingsStoreTest, InsertWritesOneConsistentRow) {
    EXPECT_EQ(f.column(id, "revision = last_seen_revision AND created_at = updated_at"), "1");
    // Three values joined into one text: status unreviewed, approved 0 and a history of 1 event.
    EXPECT_EQ(f.column(id, "status || approved || json_array_length(history)"), "unreviewed01");
    EXPECT_EQ(f.column(id, "evidence"),
              R"([{"chapterId":")" + f.one + R"(","chapterTitle":"One","occurrence":null,"quote":"grey"}])");
    // The pattern fixes the width of each part, including three digits of milliseconds and the
    // closing Z.
    EXPECT_EQ(f.column(id, "json_extract(history,'$[0].at') GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T"
                           "[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]Z'"),
              "1");
    auto lock = f.lib.library->lock();
    EXPECT_EQ(id_for_key(lock.connection(), f.book, "k"), id);
    EXPECT_FALSE(id_for_key(lock.connection(), f.book, "other"));
    // The fixture's finding already holds the key k in this book, so a second insert under it
    // throws.
    EXPECT_THROW(insert_finding(lock.connection(), f.book, "k", "t", "d", "c", Severity::note, {}, "", 1,
                                history_event("editor", "created")),
                 CoreError);
}

TEST_F(FindingsStoreTest, UnreadableColumnsReadAsDefaults) {
    struct Case {
        std::string assignment;
        std::function<void(const Finding&)> check;
    };
    // Evidence lacking chapterTitle reads as an empty list, but an extra member or a missing
    // occurrence is accepted. Status names are case-sensitive. History must be an array, though
    // its entries are kept unchecked.
    const std::vector<Case> cases{
        {"evidence='not json'", [](const Finding& x) { EXPECT_TRUE(x.evidence.empty()); }},
        {R"(evidence='[{"chapterId":"c","quote":"q"}]')", [](const Finding& x) { EXPECT_TRUE(x.evidence.empty()); }},
        {R"(evidence='[{"quote":"q","chapterTitle":"T","chapterId":"c","extra":1}]')",
         [](const Finding& x) {
             // A failing ASSERT leaves only this lambda, so the loop still runs the remaining
             // cases.
             ASSERT_EQ(x.evidence.size(), 1u);
             EXPECT_FALSE(x.evidence[0].occurrence);
         }},
        {"status='Confirmed'", [](const Finding& x) { EXPECT_EQ(x.status, ReviewStatus::unreviewed); }},
        {"status='fixed'", [](const Finding& x) { EXPECT_EQ(x.status, ReviewStatus::fixed); }},
        {"severity='big'", [](const Finding& x) { EXPECT_EQ(x.severity, Severity::note); }},
        {"proposed_edit='{\"after\":1}'", [](const Finding& x) { EXPECT_FALSE(x.proposed_edit); }},
        {"history='{}'", [](const Finding& x) { EXPECT_TRUE(x.history.empty()); }},
        {"history='[1,{\"x\":2}]'", [](const Finding& x) { EXPECT_EQ(x.history.size(), 2u); }},
    };
    for (const auto& c : cases) {
        // Changes pile up on the same row, so a check should look only at the column its own case
        // sets.
        f.set(id, c.assignment);
        SCOPED_TRACE(c.assignment);
        c.check(stored());
    }
}

TEST_F(FindingsStoreTest, OnlyApprovedVisibleDecisionsReachTheClient) {
    const std::string hidden = f.add("k2", "Private", "style", Severity::minor, {f.in_one("grey")});
    // Both findings are approved, so only the status separates them: query may reach the client
    // and dismissed may not.
    f.set(id, "status='query', approved=1");
    f.set(hidden, "status='dismissed', approved=1");
    auto chosen = [&] {
        auto lock = f.lib.library->lock();
        std::vector<std::string> ids;
        for (const auto& finding : approved_for_client(lock.connection(), f.book)) ids.push_back(finding.id);
        return ids;
    };
    EXPECT_EQ(chosen(), std::vector<std::string>{id});
    // A new client version sends it to recheck and withdraws the approval.
    f.new_version(1);
    EXPECT_TRUE(chosen().empty());
    EXPECT_EQ(f.column(id, "status || approved"), "recheck0");
}

}  // namespace
}  // namespace quenbar::editorial::findings
