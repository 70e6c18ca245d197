/*
 * Checks the time and count side of the writing statistics: local dates, sprint records, writing
 * sessions and the daily goal. The sprint fixture opens a library file in a temporary folder and
 * fixes the zone to Europe/Berlin, since session dates and the meaning of today depend on it.
 * Tests record through library calls and mostly read the tables back with SQL on the same file.
 * record_sprint logs just a run, while record_session also logs a writing session when words were
 * gained; a chapter save can log a session of its own.
 */
#include <gtest/gtest.h>

#include "progress/preferences.h"
#include "progress/stats.h"
#include "library/chapters.h"
#include "store/queries.h"
#include "draft/save.h"
#include "store/settings.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"
#include "shared/time_util.h"

namespace quenbar::stats {
namespace {

using testing::ClockScope;
using testing::sqlite3_cli;
using testing::ZoneScope;

// Each pair of cases sits either side of a local midnight. The short Berlin day starts at
// 1774738800000 and the next at 1774821600000, which is 82,800 seconds or 23 hours later, so
// counting days as a fixed 24 hours would miss that boundary.
TEST(LocalDateTest, DayChangesAtLocalMidnightAcrossTheShortDayAndOddOffsets) {
    struct Case {
        const char* zone;
        int64_t ms;
        const char* date;
    };
    const Case cases[] = {
        {"Europe/Berlin", 1774738799000, "2026-03-28"},  // 23:59:59 CET
        {"Europe/Berlin", 1774738800000, "2026-03-29"},  // 00:00 CET, the 23-hour day
        {"Europe/Berlin", 1774821599000, "2026-03-29"},  // 23:59:59 CEST
        {"Europe/Berlin", 1774821600000, "2026-03-30"},
        {"Pacific/Chatham", 1798366499000, "2026-12-27"},  // UTC+13:45
        {"Pacific/Chatham", 1798366500000, "2026-12-28"},
    };
    for (const auto& c : cases) {
        ZoneScope zone(c.zone);
        EXPECT_EQ(time_util::local_date(c.ms), c.date) << c.zone << " " << c.ms;
        EXPECT_EQ(time_util::date_text(time_util::local_day(c.ms)), c.date);
    }
}

// Months and days may have one digit and come back padded to two. The whole text must fit: a
// trailing blank, a sign or a fourth part makes it fail, and a day such as 2025-02-30 is refused
// rather than rolled over into March.
TEST(DateReaderTest, ReadsOnlyRealCalendarDays) {
    const std::pair<const char*, const char*> cases[] = {
        {"2025-3-7", "2025-03-07"}, {"2025-03-07", "2025-03-07"}, {"2024-02-29", "2024-02-29"},
        {"2025-02-30", nullptr},    {"2025-02-29", nullptr},      {"next Friday", nullptr},
        {"", nullptr},              {"2025-13-01", nullptr},      {"2025-03-07 ", nullptr},
        {"+2025-3-7", nullptr},     {"2025--3-7", nullptr},       {"2025-3-7-1", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const auto date = time_util::read_date(text);
        // A null expectation means that the text must be refused.
        if (expected) {
            ASSERT_TRUE(date) << text;
            EXPECT_EQ(time_util::date_text(*date), expected);
        } else {
            EXPECT_FALSE(date) << text;
        }
    }
}

TEST(SprintSummaryTest, WordsTimeAndRate) {
    struct Case {
        uint64_t words, seconds;
        const char *text, *time, *wpm;
    };
    // The rate is words * 60 / seconds, rounded: 1234 * 60 / 61 = 1213.8 gives 1214. Zero seconds
    // give 0 wpm, as there is nothing to divide by.
    const Case cases[] = {
        {250, 1500, "250 words", "in 25m 0s", "10 wpm"},
        {1, 0, "1 word", "in 0m 0s", "0 wpm"},
        {1, 120, "1 word", "in 2m 0s", "1 wpm"},  // 0.5 rounds away from zero
        {1234, 61, "1,234 words", "in 1m 1s", "1214 wpm"},
    };
    for (const auto& c : cases) {
        const auto record = sprint_summary_text(c.words, c.seconds);
        EXPECT_EQ(record.words, c.text);
        EXPECT_EQ(record.time, c.time);
        EXPECT_EQ(record.wpm, c.wpm);
    }
}

class SprintLogTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    ZoneScope zone{"Europe/Berlin"};

    std::string sql(const std::string& query) const { return sqlite3_cli(path, query); }

    // startWords is fixed at 1000, so a current count of 1250 means 250 words written.
    static Sprint sprint(int64_t start, uint32_t seconds = 1500, std::optional<std::string> book = std::nullopt) {
        return Sprint{.setup = {.durationS = seconds, .wordGoal = 500},
                      .projectId = std::move(book),
                      .startWords = 1000,
                      .startedAtMs = start,
                      .pausedTotalMs = 0,
                      .pausedAtMs = std::nullopt,
                      .stoppedAtMs = std::nullopt};
    }
};

TEST_F(SprintLogTest, ALibrarySprintRecordedTwiceLeavesOneRunAndOneSession) {
    const int64_t start = 1774738800000;
    const auto first = record_session(*library, sprint(start), 1250, start + 1500000);
    // This call comes 100 seconds after the planned end, but a run with the same start is already
    // stored, so it adds no row and returns the same record.
    const auto second = record_session(*library, sprint(start), 1250, start + 1600000);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, (SprintRecord{"250 words", "in 25m 0s", "10 wpm"}));
    EXPECT_EQ(sql("SELECT COUNT(*), words_written, duration_seconds, ended_at, project_id IS NULL FROM sprint_run"),
              "1|250|1500|1774740300000|1\n");
    EXPECT_EQ(sql("SELECT COUNT(*), words, duration, date, project_id IS NULL FROM writing_session"),
              "1|250|1500|2026-03-29|1\n");
}

TEST_F(SprintLogTest, ALibrarySprintWithoutGrowthLogsZeroWordsAndNoSession) {
    // 900 is below the starting 1000, so the growth is held at 0 instead of wrapping; the 600
    // seconds are still logged.
    record_session(*library, sprint(1000000), 900, 1600000);
    EXPECT_EQ(sql("SELECT COUNT(*), words_written, duration_seconds FROM sprint_run"), "1|0|600\n");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM writing_session"), "0\n");
}

TEST_F(SprintLogTest, BookSprintsCountOncePerStartAndBook) {
    // The first record wins: 1100 - 1000 = 100 words and 60 seconds stay, although the second call
    // brings 300 words. Sprints without a book need their own check, as a SQLite unique index
    // treats NULLs as different from each other.
    record_sprint(*library, sprint(5000, 1500, "book-a"), 1100, 65000);
    record_sprint(*library, sprint(5000, 1500, "book-a"), 1300, 95000);
    record_sprint(*library, sprint(5000, 1500, "book-b"), 1010, 65000);
    record_sprint(*library, sprint(5000, 1500), 1010, 65000);
    record_sprint(*library, sprint(5000, 1500), 1010, 65000);
    EXPECT_EQ(sql("SELECT COALESCE(project_id,'-'), words_written, duration_seconds FROM sprint_run ORDER BY 1"),
              "-|10|60\nbook-a|100|60\nbook-b|10|60\n");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM writing_session"), "0\n");
}

TEST_F(SprintLogTest, TheClockClosesAtTheRightEnd) {
    struct Case {
        const char* name;
        Sprint sprint;
        int64_t now;
        int64_t ended_at, seconds;
    };
    const int64_t start = 10000000;
    // The starts differ by a millisecond so that each case gets its own run and can be found again
    // by started_at.
    auto paused = sprint(start + 1);
    // Of the 900 seconds up to now, the open pause takes the last 300 and earlier pauses took 60,
    // which leaves 540.
    paused.pausedTotalMs = 60000;
    paused.pausedAtMs = start + 1 + 600000;
    auto stopped = sprint(start + 2);
    stopped.stoppedAtMs = start + 2 + 300000;
    const Case cases[] = {
        // the open pause up to now is no active time
        {"paused", paused, start + 1 + 900000, start + 1 + 900000, 540},
        // an hour past the planned end ends at the planned end
        {"late", sprint(start + 3), start + 3 + 1500000 + 3600000, start + 3 + 1500000, 1500},
        {"before start", sprint(start + 4), start, start + 4, 0},
        {"stopped", stopped, start + 2 + 1000000, start + 2 + 300000, 300},
    };
    for (const auto& c : cases) record_sprint(*library, c.sprint, 1000, c.now);
    for (const auto& c : cases)
        EXPECT_EQ(sql("SELECT ended_at, duration_seconds FROM sprint_run WHERE started_at = " +
                      std::to_string(c.sprint.startedAtMs)),
                  std::to_string(c.ended_at) + "|" + std::to_string(c.seconds) + "\n")
            << c.name;
}

TEST_F(SprintLogTest, TotalsListNewestFirstAndCapByTheWallClockSpan) {
    EXPECT_TRUE(sprint_totals(*library, 5).empty());
    record_session(*library, sprint(1000000), 1250, 1000000 + 1500000);
    // 1001 - 1000 is one word; over 900 seconds that is 0.07 wpm, shown as 0.
    record_sprint(*library, sprint(3000000, 900, "book"), 1001, 3000000 + 900000);
    // written elsewhere: a span shorter than the stored seconds, a negative count
    sql("INSERT INTO sprint_run VALUES ('x', NULL, 600, -4, 5000000, 5030000)");
    const auto totals = sprint_totals(*library, 5);
    ASSERT_EQ(totals.size(), 3u);
    // The span of 30 seconds wins over the stored 600, and -4 words show as 0.
    EXPECT_EQ(totals[0], (SprintRecord{"0 words", "in 0m 30s", "0 wpm"}));
    EXPECT_EQ(totals[1], (SprintRecord{"1 word", "in 15m 0s", "0 wpm"}));
    EXPECT_EQ(totals[2], (SprintRecord{"250 words", "in 25m 0s", "10 wpm"}));
    EXPECT_TRUE(sprint_totals(*library, 0).empty());
    EXPECT_EQ(sprint_totals(*library, 1).size(), 1u);
}

TEST_F(SprintLogTest, SaveSessionsCreditThePauseUpToFiveMinutes) {
    std::string chapter;
    {
        auto lock = library->lock();
        const auto book = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                                   {{"One", "", 0}}, 1000);
        chapter = store::chapter_ids(lock.connection(), book)[0];
    }
    const int64_t t0 = 1774738800000;
    auto save = [&](const std::string& html, uint64_t words, int64_t now) {
        auto lock = library->lock();
        store::save_chapter_content(lock.connection(), chapter, html, words, now);
    };
    // The first save is credited no time. The second comes 600 seconds later and gets the cap of
    // 300, the third comes after 30 seconds and gets 30. The last drops from 4 words to 1 and logs
    // no session.
    save("<p>a b</p>", 2, t0);
    save("<p>a b c</p>", 3, t0 + 600000);
    save("<p>a b c d</p>", 4, t0 + 630000);
    save("<p>a</p>", 1, t0 + 660000);
    EXPECT_EQ(sql("SELECT words, duration FROM writing_session ORDER BY created_at"), "2|0\n1|300\n1|30\n");
}

TEST_F(SprintLogTest, TodaysWordsAgainstTheStoredGoal) {
    const int64_t now = 1774821599000;  // 23:59:59 on the short day
    ClockScope clock(now);
    // Today adds up to 700 + 300 = 1000, with or without a book; the 5000 belong to the day
    // before.
    sql("INSERT INTO writing_session VALUES ('a', 'b1', 700, 0, '2026-03-29', 1), ('b', NULL, 300, 0, "
        "'2026-03-29', 2), ('c', 'b1', 5000, 0, '2026-03-28', 3)");
    struct Case {
        const char* stored;
        uint32_t goal;
    };
    // Stored text that is not a whole number from 1 to 4294967295 gives the default of 1000;
    // 4294967296 is one too large for the field. A leading + is accepted, a leading blank or a
    // comma is not.
    const Case cases[] = {{"0", 1000},          {"-5", 1000},  {"abc", 1000},   {"7,500", 1000}, {" 750", 1000},
                          {"4294967296", 1000}, {"+750", 750}, {"4294967295", 4294967295u}, {"1000", 1000}};
    for (const auto& c : cases) {
        sql(std::string("INSERT OR REPLACE INTO app_setting (key, value) VALUES ('writing.daily_goal', '") + c.stored +
            "')");
        const auto progress = preferences::today_goal(*library);
        EXPECT_EQ(progress.goal, c.goal) << c.stored;
        EXPECT_EQ(progress.todayWords, 1000u);
        EXPECT_EQ(progress.reached, c.goal <= 1000) << c.stored;
        EXPECT_DOUBLE_EQ(progress.fraction, std::min(1.0, 1000.0 / c.goal));
    }
    EXPECT_EQ(preferences::set_daily_goal(*library, 750).label, "1.0k / 750 today");
    // A goal of 0 is not stored, so the 750 set just before stays in force.
    const auto kept = preferences::set_daily_goal(*library, 0);
    EXPECT_EQ(kept.goal, 750u);
    EXPECT_EQ(sql("SELECT value FROM app_setting WHERE key = 'writing.daily_goal'"), "750\n");
}

TEST_F(SprintLogTest, AnEmptyDayAgainstTheDefaultGoal) {
    ClockScope clock(1774738800000);
    const auto progress = preferences::today_goal(*library);
    EXPECT_EQ(progress, (DailyProgress{0, 1000, false, 0.0, "0 / 1.0k today"}));
}

}  // namespace
}  // namespace quenbar::stats
