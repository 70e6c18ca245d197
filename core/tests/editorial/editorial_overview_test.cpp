/*
 * Checks the labels an editor sees for the state of chapters and recent checks. A table of cases
 * feeds chapter_states directly with coverage records, undecided counts and sets of chapter ids.
 * The fixture tests then go through a real library: runs are inserted by hand or made by
 * run_check, and run_status turns the stored rows into the overview. Changing the status of a
 * stored finding and asking again shows that labels are worked out from the present rows on each
 * call.
 */
#include <gtest/gtest.h>

#include "editorial/checks.h"
#include "localization/localization.h"
#include "store/connection.h"
#include "support/editorial_library.h"

namespace quenbar::editorial::checks {
namespace {

TEST(ChapterStates, LabelsFromCoverageFindingsAndRechecks) {
    using nlohmann::json;
    const json chapter_scope = {{"chapter", {{"chapter_id", "c"}}}};
    // One chapter with the id "c" is judged in each case. The two flags say whether "c" is put
    // into the recheck and quoted sets, and undecided is the number shown at the end of a label
    // when it is above zero.
    struct Case {
        std::vector<json> coverages;
        uint32_t undecided;
        bool recheck;
        bool quoted;
        std::string label;
    };
    // A recheck mark wins over undecided findings. Coverage counts when it lists "c", or when it
    // is complete with neither chapterIds nor scope; the manuscript scope without a list counts
    // for nothing. Truncated findings or a positive number of unanchored matches lower a complete
    // check to "Partly checked", while -2 is ignored. Coverage of another chapter, a null and a
    // plain string are passed over without an error. With full coverage, quoted decides between
    // "no issues found" and "Decisions complete".
    const std::vector<Case> cases{
        {{}, 0, false, false, "Not checked"},
        {{}, 3, false, true, "Needs a decision · 3"},
        {{}, 3, true, true, "Changed · check again · 3"},
        {{}, 0, true, true, "Changed · check again"},
        {{json{{"chapterIds", json::array({"c"})}, {"complete", true}}}, 0, false, false, "Checked · no issues found"},
        {{json{{"chapterIds", json::array({"c"})}, {"complete", true}}}, 0, false, true, "Decisions complete"},
        {{json{{"complete", true}}}, 0, false, false, "Checked · no issues found"},
        {{json{{"complete", true}, {"scope", "manuscript"}}}, 0, false, false, "Not checked"},
        {{json{{"chapterIds", json::array({"c"})}, {"scope", chapter_scope}, {"analyzedWords", 99}}}, 0, false, false, "Partly checked"},
        {{json{{"chapterIds", json::array({"c"})}, {"scope", chapter_scope}, {"analyzedWords", 100}}}, 0, false, false,
         "Checked · no issues found"},
        {{json{{"chapterIds", json::array({"c"})}, {"complete", true}, {"findingsTruncated", true}}}, 0, false, false, "Partly checked"},
        {{json{{"chapterIds", json::array({"c"})}, {"complete", true}, {"unanchoredMatches", 2}}}, 0, false, false, "Partly checked"},
        {{json{{"chapterIds", json::array({"c"})}, {"complete", true}, {"unanchoredMatches", -2}}}, 0, false, false,
         "Checked · no issues found"},
        {{json{{"chapterIds", json::array({"d"})}, {"scope", "manuscript"}, {"complete", true}}, json(), json("text")}, 0, false, false, "Not checked"},
        {{json{{"chapterIds", json::array({"c"})}, {"scope", "passage"}}}, 0, false, false, "Partly checked"},
    };
    for (const auto& c : cases) {
        const std::set<std::string> recheck = c.recheck ? std::set<std::string>{"c"} : std::set<std::string>{};
        const std::set<std::string> quoted = c.quoted ? std::set<std::string>{"c"} : std::set<std::string>{};
        // The chapter has 100 words, which is the limit the analyzedWords cases turn on: 99 is
        // partly checked, 100 is fully checked even without a complete flag.
        const auto states = chapter_states({{"c", "Title", "01", 100, c.undecided}}, c.coverages, recheck, quoted);
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(states[0].stateLabel, c.label) << c.label;
        EXPECT_EQ(states[0].numberLabel, "01");
    }
    // Two stored spellings share the label "Complete", and a status that is not known reads as
    // "Pending".
    for (const auto& [stored, label] : std::vector<std::pair<std::string, std::string>>{
             {"complete", "Complete"}, {"completed", "Complete"}, {"failed", "Failed"},
             {"running", "Running"}, {"skipped", "Skipped"}, {"odd", "Pending"}})
        EXPECT_EQ(run_status_label(stored), label);
}

struct OverviewTest : ::testing::Test {
    testing::EditorialLibrary lib;
    // Four words in each chapter give the total of 8 used below. The doubled "said said" is the
    // one thing the mechanical check finds.
    std::string book = lib.take_in("Client", testing::paragraphs_chapters({{"One", {"He said said it."}},
                                                                          {"Two", {"A quiet chapter here."}}}));
    // Writes a run without running a check, so a test can choose its revision, time and even
    // broken coverage. The id also serves as input_hash, through the repeated ?1.
    void insert_run(const std::string& id, const std::string& preset, const std::string& status, int revision,
                    int64_t at, const std::optional<std::string>& coverage) {
        auto lock = lib.library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO editorial_run(id,project_id,revision,preset,input_hash,status,coverage,created_at) "
                       "VALUES(?1,?2,?3,?4,?1,?5,?6,?7)",
                       {id, book, revision, preset, status, coverage, at});
    }
};

TEST_F(OverviewTest, NoChecksThenRecentRunsNewestFirst) {
    ReviewOverview overview = run_status(*lib.library, book);
    EXPECT_EQ(overview.chaptersLine, "2 · 8 words");
    EXPECT_TRUE(overview.recent.empty());
    EXPECT_EQ(overview.noChecks, "No checks yet. Reading and commenting are always available.");
    EXPECT_EQ(overview.chapters[0].stateLabel, "Not checked");

    // Five runs for a list that shows four: r1 is the oldest and drops out. r4 and r5 share the
    // time 40, and r5, inserted later and with the higher id, is expected first.
    insert_run("r1", "mechanical", "complete", 1, 10, std::nullopt);
    insert_run("r2", "custom-thing", "running", 1, 20, "not json");
    insert_run("r3", "continuity", "odd", 1, 30, R"({"scope":"manuscript"})");
    insert_run("r4", "sentences", "complete", 0, 40, R"({"analyzedWords":3,"totalWords":8,"complete":true})");
    insert_run("r5", "passive", "complete", 1, 40, R"({"analyzedWords":8,"totalWords":8})");
    overview = run_status(*lib.library, book);
    EXPECT_FALSE(overview.noChecks);
    ASSERT_EQ(overview.recent.size(), 4u);
    EXPECT_EQ(overview.recent[0].label, "Passive Voice");
    EXPECT_EQ(overview.recent[0].wordsLine, "8 / 8 words");
    // r4 belongs to revision 0, yet it is still listed among the recent runs; its age matters only
    // for the chapter states.
    EXPECT_EQ(overview.recent[1].label, "Sentence length");
    EXPECT_EQ(overview.recent[2].label, "Continuity");
    EXPECT_EQ(overview.recent[2].statusLabel, "Pending");
    // Coverage without word counts gives no words line.
    EXPECT_FALSE(overview.recent[2].wordsLine);
    // A preset that is not known is shown under its stored name, and its coverage of "not json"
    // does not make the overview fail.
    EXPECT_EQ(overview.recent[3].label, "custom-thing");
    EXPECT_EQ(overview.recent[3].statusLabel, "Running");
    // The earlier revision's complete run counts for no chapter.
    EXPECT_EQ(overview.chapters[1].stateLabel, "Not checked");
}

TEST_F(OverviewTest, AWholeManuscriptRuleCheckChecksEveryChapter) {
    const CheckOutcome outcome = run_check(*lib.library, book, Preset::mechanical, CheckScope{CheckScope::manuscript{}}, 1);
    ASSERT_EQ(outcome.findingIds.size(), 1u);
    ReviewOverview overview = run_status(*lib.library, book);
    EXPECT_EQ(overview.recent[0].label, "Mechanical cleanup · free");
    EXPECT_EQ(overview.recent[0].wordsLine, "8 / 8 words");
    EXPECT_EQ(overview.chapters[0].stateLabel, "Needs a decision · 1");
    EXPECT_EQ(overview.chapters[1].stateLabel, "Checked · no issues found");
    // Once its only finding is dismissed, the chapter is not "no issues found" but "Decisions
    // complete", as the finding still quotes it.
    lib.sql("UPDATE editorial_finding SET status='dismissed'");
    overview = run_status(*lib.library, book);
    EXPECT_EQ(overview.chapters[0].stateLabel, "Decisions complete");
    // A finding marked for recheck is counted as undecided too, hence the 1 at the end of the
    // label.
    lib.sql("UPDATE editorial_finding SET status='recheck'");
    EXPECT_EQ(run_status(*lib.library, book).chapters[0].stateLabel, "Changed · check again · 1");
}

TEST_F(OverviewTest, CountsTakeTheInterfaceDigitsInArabic) {
    run_check(*lib.library, book, Preset::mechanical, CheckScope{CheckScope::manuscript{}}, 1);
    localization::set_language("ar");
    const ReviewOverview overview = run_status(*lib.library, book);
    // The language is shared by the whole process, so it is set back before the first assertion.
    // An ASSERT that fails leaves the test at once and would otherwise pass Arabic on to later
    // tests.
    localization::set_language("en");
    ASSERT_EQ(overview.chapters.size(), 2u);
    ASSERT_FALSE(overview.recent.empty());
    const std::pair<std::string, std::string> cases[] = {
        {overview.chapters[0].numberLabel, "\u0660\u0661"},
        {overview.chapters[0].stateLabel, "Needs a decision · \u0661"},
        {overview.recent[0].wordsLine.value_or(""), "\u0668 / \u0668 words"},
    };
    for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
    // The wording after the chapter count is left open; it is enough that no ASCII digit remains
    // in it.
    EXPECT_TRUE(overview.chaptersLine.starts_with("\u0662 · ")) << overview.chaptersLine;
    EXPECT_EQ(overview.chaptersLine.find_first_of("0123456789"), std::string::npos) << overview.chaptersLine;
}

}  // namespace
}  // namespace quenbar::editorial::checks
