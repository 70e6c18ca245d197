// The continuity review over a stored report: which issues become findings, and the
// writer's decisions kept under each finding's key.

#include <gtest/gtest.h>

#include "store/settings.h"
#include "ai/story_ai_continuity.h"
#include "support/failure.h"
#include "support/report_book.h"

namespace quenbar {
namespace {

using testing::failure;

// Both chapter fields stay empty, so a finding's place has to come from its quotes alone. The
// blanks around the severity are there to be trimmed.
safe_json::Value issue(const std::string& title, const std::string& quote, const std::string& other,
                       const std::string& kind = "error", const std::string& description = "Eyes change.") {
    return {{"kind", kind},       {"title", title}, {"description", description}, {"chapter", ""},
            {"quote", quote},     {"conflictsWithChapter", ""},                  {"conflictsWithQuote", other},
            {"severity", " high "}, {"suggestion", "Pick one."}};
}

class ContinuityTest : public ::testing::Test {
protected:
    // The wording matters to the tests: "grey eyes" stands only in c1 and "blue eyes" only in c2,
    // while "Mara has" stands in both.
    ContinuityTest() {
        book.chapter("c1", 0, "One", "Mara has grey eyes.", 4);
        book.chapter("c2", 1, "Two", "Mara has blue eyes. Mara smiles.", 6);
    }
    void report(const safe_json::Value& issues) {
        set("ai.report.analysis:ai-continuity:book-1", safe_json::write({{"issues", issues}}));
    }
    void set(const std::string& key, const std::string& value) {
        auto lock = book.library->lock();
        store::set_setting(lock.connection(), key, value);
    }
    std::optional<std::string> setting(const std::string& key) {
        auto lock = book.library->lock();
        return store::get_setting(lock.connection(), key);
    }
    std::vector<GuardianIssue> list() { return story_ai::continuity_issues(*book.library, book.book); }
    // An empty decision clears the one stored under the key.
    void decide(const std::string& key, std::optional<GuardianDecision> decision) {
        story_ai::decide_continuity_issue(*book.library, book.book, key, decision);
    }
    // Although declared last, the book is ready in the constructor's body, since members are built
    // before it runs.
    testing::ReportBook book;
};

TEST_F(ContinuityTest, OnlyAnchoredIssuesBecomeFindings) {
    // Two of the eight survive. The others have a quote found in no chapter, a blank title, the
    // same quote on both sides, no second quote although they claim an error, a title that repeats
    // the first but for case, or a quote that fits two chapters.
    report(safe_json::Value::array({
        issue("Eye colour", "grey eyes", "blue eyes"),
        issue("Not anchored", "green eyes", "blue eyes"),
        issue("  ", "grey eyes", "blue eyes"),
        issue("Same place", "grey eyes", "grey eyes"),
        issue("No second quote", "grey eyes", ""),
        issue("A question", "Mara smiles", "", "query"),
        issue("EYE COLOUR", "grey eyes", "Mara has blue"),
        issue("Ambiguous", "Mara has", "grey eyes"),
    }));
    const auto findings = list();
    std::vector<std::string> titles;
    for (const auto& f : findings) titles.push_back(f.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Eye colour", "A question"}));
    // The key opens with an empty part, followed by title and description, so a reworded issue no
    // longer matches an earlier decision.
    EXPECT_EQ(findings[0].key, "::Eye colour::Eyes change.");
    EXPECT_EQ(findings[0].severity, "high");
    EXPECT_EQ(findings[0].source.chapterId, "c1");
    // The end is exclusive: "Mara has " takes 9 characters and the quote another 9, which gives 9
    // to 18.
    EXPECT_EQ(findings[0].source.span, (TextSpan{0, 9, 18}));
    ASSERT_TRUE(findings[0].otherSource);
    EXPECT_EQ(findings[0].otherSource->chapterId, "c2");
    // A query may stand on one quote, and then it has no second source.
    EXPECT_FALSE(findings[1].otherSource);
}

TEST_F(ContinuityTest, ReportsThatCannotBeReadAndMissingOnes) {
    // Without a report there is nothing to list, which is no failure; deciding, however, needs a
    // report to check the key against.
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(failure([&] { decide("k", GuardianDecision::fixed); }), "Run a continuity check first.");
    // Text that is not JSON gets one message; JSON with the wrong shape, an object in place of the
    // array or no such member, gets the other.
    const std::pair<std::string, std::string> cases[]{
        {"not json", "The model returned an incomplete report. Try again or choose another model."},
        {R"({"issues": {}})", "The saved continuity report is unreadable."},
        {R"({"other": 1})", "The saved continuity report is unreadable."},
    };
    for (const auto& [stored, message] : cases) {
        set("ai.report.analysis:ai-continuity:book-1", stored);
        EXPECT_EQ(failure([&] { list(); }), message) << stored;
    }
    // An empty list reads no decisions, so even a damaged value goes unnoticed.
    set("ai.guardian.decisions:book-1", "[");
    report(safe_json::Value::array());
    EXPECT_TRUE(list().empty());
    // The decisions value is still damaged here, yet the complaint is about the finding: the key
    // is looked up in the report before the decisions are read.
    EXPECT_EQ(failure([&] { decide("::Eye colour::Eyes change. ", GuardianDecision::fixed); }),
              "This finding has changed. Open the latest continuity check.");
}

TEST_F(ContinuityTest, DecisionsAreRecordedReplacedAndClearedInKeyOrder) {
    report(safe_json::Value::array({issue("Eye colour", "grey eyes", "blue eyes"),
                                    issue("A question", "Mara smiles", "", "query", "Why?")}));
    decide("::Eye colour::Eyes change.", GuardianDecision::fixed);
    decide("::A question::Why?", GuardianDecision::intentional);
    EXPECT_EQ(list()[0].decision, GuardianDecision::fixed);
    decide("::Eye colour::Eyes change.", GuardianDecision::dismissed);
    // The second decision on a finding replaces the first, and keys are written in sorted order:
    // "A question" comes first although it was decided later.
    EXPECT_EQ(setting("ai.guardian.decisions:book-1"),
              R"({"::A question::Why?":"intentional","::Eye colour::Eyes change.":"dismissed"})");
    decide("::Eye colour::Eyes change.", std::nullopt);
    decide("::A question::Why?", std::nullopt);
    // Clearing the last decision leaves an empty object and does not remove the setting.
    EXPECT_EQ(setting("ai.guardian.decisions:book-1"), "{}");
    EXPECT_FALSE(list()[0].decision);
    // This book has no report either, but the missing book is what gets reported, so that check
    // comes first.
    EXPECT_EQ(failure([&] { story_ai::decide_continuity_issue(*book.library, "gone", "k", std::nullopt); }),
              "That book isn't in your library anymore.");
}

TEST_F(ContinuityTest, ADamagedDecisionsValueIsSetAsideAndTheNextCallWorks) {
    report(safe_json::Value::array({issue("Eye colour", "grey eyes", "blue eyes")}));
    // Listing and deciding both load the stored decisions, so either can be the first to meet a
    // damaged value.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { list(); }, [&] { decide("::Eye colour::Eyes change.", GuardianDecision::fixed); }}) {
        set("ai.guardian.decisions:book-1", R"({"k":"maybe"})");
        // An unknown decision word spoils the whole value, not just its own key.
        EXPECT_EQ(failure(call), "Saved continuity decisions could not be read.");
        EXPECT_FALSE(setting("ai.guardian.decisions:book-1"));
        // The repeat starts from no decisions. For the deciding call it is this second run that
        // stores the decision checked after the loop.
        EXPECT_EQ(failure(call), "no failure");
    }
    EXPECT_EQ(list()[0].decision, GuardianDecision::fixed);
    auto lock = book.library->lock();
    const auto kept = store::collect_rows(lock.connection(), "SELECT key FROM app_setting WHERE key LIKE 'ai.guardian.decisions.damaged-%:book-1'",
                                          {}, store::text_column);
    EXPECT_GE(kept.size(), 1u);
}

}  // namespace
}  // namespace quenbar
