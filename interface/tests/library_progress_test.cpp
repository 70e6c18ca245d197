// Sprints and the daily goal through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <limits>

#include "../../core/tests/support/temp_dir.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

using testing::sqlite3_cli;
using testing::TempDir;

constexpr int64_t max_ms = std::numeric_limits<int64_t>::max();

Sprint sprint(int64_t start, int64_t paused_total = 0, std::optional<int64_t> paused_at = std::nullopt,
              std::optional<int64_t> stopped_at = std::nullopt) {
    return Sprint{{1500, 500}, std::nullopt, 0, start, paused_total, paused_at, stopped_at};
}

TEST(SprintClockTest, PauseResumeAndStopFollowTheClock) {
    EXPECT_EQ(bindings::sprintNew({1500, 500}, std::nullopt, 40, 7),
              (Sprint{{1500, 500}, std::nullopt, 40, 7, 0, std::nullopt, std::nullopt}));
    const struct {
        const char* name;
        Sprint result, expected;
    } cases[] = {
        {"pause before the end", bindings::sprintPause(sprint(0), 1'499'999), sprint(0, 0, 1'499'999)},
        {"pause at the end", bindings::sprintPause(sprint(0), 1'500'000), sprint(0)},
        {"pause a paused one", bindings::sprintPause(sprint(0, 0, 5), 10), sprint(0, 0, 5)},
        {"pause a stopped one", bindings::sprintPause(sprint(0, 0, std::nullopt, 9), 10),
         sprint(0, 0, std::nullopt, 9)},
        {"resume", bindings::sprintResume(sprint(0, 5'000, 10'000), 70'000), sprint(0, 65'000)},
        {"resume before the pause", bindings::sprintResume(sprint(0, 5'000, 10'000), 9'000), sprint(0, 5'000)},
        {"resume a running one", bindings::sprintResume(sprint(0, 5'000), 9'000), sprint(0, 5'000)},
        {"stop late", bindings::sprintStop(sprint(1'000, 2'000), 10'000'000), sprint(1'000, 2'000, std::nullopt, 1'503'000)},
        {"stop before the start", bindings::sprintStop(sprint(1'000, 2'000), 500), sprint(1'000, 2'000, std::nullopt, 1'000)},
        {"stop while paused", bindings::sprintStop(sprint(0, 0, 100'000), 10'000'000),
         sprint(0, 9'900'000, std::nullopt, 10'000'000)},
        {"stop twice", bindings::sprintStop(sprint(0, 0, std::nullopt, 42), 10'000'000), sprint(0, 0, std::nullopt, 42)},
        {"saturating pause", bindings::sprintResume(sprint(0, max_ms - 10, 0), 1'000), sprint(0, max_ms)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(SprintTextTest, DraftChipAndLibraryPanel) {
    const int64_t start = 1'000'000;
    Sprint running{{1500, 500}, std::string("book"), 1000, start, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(bindings::sprintProgressText(running, 1000, start).chipLabel, "25:00");
    const int64_t at = start + 605'000;
    const auto view = bindings::sprintProgressText(running, 1120, at);
    EXPECT_EQ(view.phase, SprintPhase::running);
    EXPECT_EQ(view.chipLabel, "14:55 +120w");
    EXPECT_EQ(view.goalLabel, "+120w / 500 goal");
    EXPECT_DOUBLE_EQ(view.progress, 0.24);
    const auto paused = bindings::sprintPause(running, at);
    EXPECT_EQ(bindings::sprintProgressText(paused, 1200, at + 120'000).chipLabel, "14:55 \u23F8");
    // after resuming, the two paused minutes are not counted
    EXPECT_EQ(bindings::sprintProgressText(bindings::sprintResume(paused, at + 120'000), 1120, at + 120'000).clock,
              "14:55");
    const auto stopped = bindings::sprintStop(running, at);
    const auto done = bindings::sprintProgressText(stopped, 1120, at + 999'000);
    EXPECT_EQ(done.phase, SprintPhase::done);
    EXPECT_EQ(done.chipLabel, "Done! +120w");
    EXPECT_EQ(done.doneLabel, "+120 words in 10 min");
    EXPECT_EQ(bindings::sprintProgressText(stopped, 1000, at).chipLabel, "Done!");
    EXPECT_EQ(bindings::sprintProgressText(std::nullopt, 0, at).chipLabel, "Sprint");
    Sprint long_one{{5400, 0}, std::nullopt, 0, 0, 0, std::nullopt, std::nullopt};
    const auto no_goal = bindings::sprintProgressText(long_one, 3, 0);
    EXPECT_EQ(no_goal.clock, "90:00");
    EXPECT_TRUE(no_goal.goalReached);
    EXPECT_DOUBLE_EQ(no_goal.progress, 1.0);

    const auto idle = bindings::sprintGoalText(std::nullopt, {1500, 500}, 0, at);
    EXPECT_EQ(idle.clock, "25:00");
    EXPECT_EQ(idle.goalLine, "Goal: 500");
    const auto panel = bindings::sprintGoalText(running, {300, 9}, 1250, start + 750'000);
    EXPECT_EQ(panel.clock, "12:30");
    EXPECT_DOUBLE_EQ(panel.progress, 0.5);
    EXPECT_EQ(panel.wordsLine, "250 words");
    EXPECT_DOUBLE_EQ(panel.goalFraction, 0.5);
    EXPECT_DOUBLE_EQ(bindings::sprintGoalText(long_one, {}, 3, 0).goalFraction, 0.0);

    const auto chips = bindings::sprintSessionPresets();
    EXPECT_EQ(chips.durations.front(), (SprintPreset{"5m", 300}));
    EXPECT_EQ(chips.goals.size(), 3u);
    EXPECT_EQ(chips.goals.back(), (SprintPreset{"1000w", 1000}));
    const auto full = bindings::sprintLengthOptions();
    EXPECT_EQ(full.durations.back(), (SprintPreset{"60 min", 3600}));
    EXPECT_EQ(full.goals.back(), (SprintPreset{"1500", 1500}));
    EXPECT_EQ(full.defaultSetup, (SprintSetup{1500, 500}));
}

class LibraryProgressTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("library.sqlite");
    bindings::BookLibrary library{path};
};

TEST_F(LibraryProgressTest, SprintsAreLoggedOnceAndListed) {
    Sprint done{{1500, 250}, std::nullopt, 0, 1'000'000, 0, std::nullopt, 1'000'000 + 1'500'000};
    EXPECT_EQ(library.statsRecordSession(done, 250, 3'000'000), (SprintRecord{"250 words", "in 25m 0s", "10 wpm"}));
    EXPECT_EQ(library.statsRecordSession(done, 250, 3'000'000), (SprintRecord{"250 words", "in 25m 0s", "10 wpm"}));
    Sprint book{{900, 0}, std::string("b"), 10, 5'000'000, 0, std::nullopt, std::nullopt};
    library.sprintRecord(book, 15, 5'000'000 + 60'000);
    library.sprintRecord(book, 15, 5'000'000 + 60'000);
    EXPECT_EQ(sqlite3_cli(path, "SELECT COUNT(*) FROM sprint_run; SELECT COUNT(*) FROM writing_session"), "2\n1\n");
    const auto totals = library.statsSprintTotals(10);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0], (SprintRecord{"5 words", "in 1m 0s", "5 wpm"}));
}

TEST_F(LibraryProgressTest, AGoalOfZeroStoresNothing) {
    EXPECT_EQ(library.progressDaily().goal, 1000u);
    EXPECT_EQ(library.progressSetGoal(750).goal, 750u);
    EXPECT_EQ(library.progressSetGoal(0).goal, 750u);
    EXPECT_EQ(sqlite3_cli(path, "SELECT value FROM app_setting WHERE key = 'writing.daily_goal'"), "750\n");
}

TEST_F(LibraryProgressTest, StatisticsDashboardMilestonesAndStarters) {
    // Written elsewhere: a goal of 0 and a book of 500 words.
    sqlite3_cli(path, "INSERT INTO app_setting (key, value) VALUES ('writing.daily_goal', '0')");
    const auto id = library.libraryCreateProject("Book").id;
    sqlite3_cli(path, "UPDATE chapter SET word_count = 500 WHERE project_id = '" + id + "'");
    const int64_t now = 1'774'821'599'000;
    EXPECT_EQ(library.statsLoad(now).todayLine, "0 / 0 words — Goal reached!");
    EXPECT_EQ(library.statsStreakCard(now).streakValue, "0");
    EXPECT_EQ(library.statusDashboard(id).goalButton, "Goal: 1w");
    EXPECT_EQ(library.statusBoardSignals(id).size(), 1u);
    EXPECT_THROW(library.statusDashboard("missing"), CoreError);

    const auto offer = library.libraryStageOffer(id);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title, "Check your draft for continuity");
    library.libraryStageMilestoneSeen(id, offer->id);
    EXPECT_FALSE(library.libraryStageOffer(id));
    EXPECT_EQ(sqlite3_cli(path, "SELECT value FROM app_setting WHERE key = 'milestone.guardian_nudge:" + id + "'"),
              "1\n");
    EXPECT_THROW(library.libraryStageMilestoneSeen(id, "words_10k"), CoreError);
    EXPECT_EQ(bindings::starterPrompts().front().insert, "The air smelled of ");
}

}  // namespace
}  // namespace quenbar
