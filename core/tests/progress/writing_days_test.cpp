/*
 * Checks how logged writing sessions turn into streaks, goal progress, charts and pace on three
 * screens: the streak card, the stats page and the book dashboard. Each test fixes a time zone,
 * writes sessions through the fixture's helpers, then loads a screen and compares the finished
 * strings. The zone has to be in force before a session is logged, because its local date is
 * computed at that moment and stored with it. The card and the page take the current time as an
 * argument, while the dashboard takes none, so tests that load it fix the clock as well.
 */
#include <gtest/gtest.h>

#include "progress/dashboard.h"
#include "progress/preferences.h"
#include "progress/stats.h"
#include "store/queries.h"
#include "store/sessions.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"
#include "shared/time_util.h"

namespace quenbar::stats {
namespace {

using testing::ClockScope;
using testing::ZoneScope;

constexpr int64_t hour = 3600000;
// 2026-03-29 00:00 CET in Berlin: the day is 23 hours long.
constexpr int64_t berlin_short_day = 1774738800000;

// Gives each test its own library in a temporary directory. The members are built in the order
// they are declared, so the directory exists before the path, and the path before the library that
// opens it. They are destroyed in reverse, so the fixture lets go of the library before the
// directory.
class WritingDaysTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);

    // Works on the database file by its path and not through `library`, which is why the fixture
    // needs a library on disk.
    std::string sql(const std::string& query) const { return testing::sqlite3_cli(path, query); }

    // A session at `at`, dated by the zone in force.
    void log(int64_t at, int64_t words, int64_t seconds = 60, std::optional<std::string> book = std::nullopt) {
        // The lock lasts for this call only, so a test can load a screen right after logging.
        auto lock = library->lock();
        store::insert_session(lock.connection(), {.book_id = std::move(book),
                                                  .words = words,
                                                  .duration = seconds,
                                                  .date = time_util::local_date(at),
                                                  .created_at = at});
    }

    // Creates a book with a single chapter whose word count is passed in separately from its HTML.
    // A test can therefore have a book of 50,000 words without writing any prose.
    std::string book(const std::string& title, uint64_t words, std::optional<uint64_t> target = std::nullopt) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(),
                                        {.title = title, .manuscript_language = "en", .target_word_count = target},
                                        {{"One", "<p>x</p>", words}}, 1000);
    }
};

// Each case is checked on both the card and the stats page, which must agree on the current
// streak. The moments sit close to local midnights, where counting in steps of 24 hours or by UTC
// dates would give a different number of days. In the second case `now` is 00:00:01 on the 30th,
// and 24 hours earlier is 23:00:01 on the 28th, so a fixed step back would miss the 29th
// altogether.
TEST_F(WritingDaysTest, StreaksCountLocalDaysAcrossTheShortDayAndOddOffsets) {
    struct Case {
        const char* zone;
        int64_t now;
        std::vector<int64_t> written;  // moments with 100 words each
        const char* card;
        const char* unit;
        const char* page;
        const char* longest;
    };
    // This moment is 10:15 UTC on the 27th, so the local date is already one day ahead of the UTC
    // date. A session one second earlier still belongs to the local 27th.
    const int64_t chatham_midnight = 1798366500000;  // 2026-12-28 00:00 at UTC+13:45
    const Case cases[] = {
        // The 28th, the short 29th and the 30th: three days, one of them 23 hours long.
        {"Europe/Berlin",
         berlin_short_day + 25 * hour,
         {berlin_short_day - 12 * hour, berlin_short_day + 22 * hour + 1000, berlin_short_day + 23 * hour + 1000},
         "3",
         "days",
         "3 days",
         "Longest: 3 days"},
        {"Europe/Berlin", berlin_short_day + 23 * hour + 1000,
         {berlin_short_day - 36 * hour, berlin_short_day - 12 * hour, berlin_short_day + 22 * hour + 1000}, "3", "days",
         "3 days", "Longest: 3 days"},
        // Nothing yet today: yesterday's run still counts.
        {"Europe/Berlin", berlin_short_day + 23 * hour + 1000, {berlin_short_day - 12 * hour, berlin_short_day + hour},
         "2", "days", "2 days", "Longest: 2 days"},
        {"Europe/Berlin", berlin_short_day + 23 * hour + 1000, {berlin_short_day - 60 * hour}, "0", "days", "0 days",
         "Longest: 1 day"},
        {"Pacific/Chatham", chatham_midnight, {chatham_midnight - 1000, chatham_midnight - 25 * hour}, "2", "days",
         "2 days", "Longest: 2 days"},
        {"Pacific/Chatham", chatham_midnight, {chatham_midnight}, "1", "day", "1 day", "Longest: 1 day"},
    };
    for (const auto& c : cases) {
        // The zone must be set before the calls to `log` below, since they date each session by
        // it.
        ZoneScope zone(c.zone);
        // Sessions of the previous case would otherwise stay in the log and lengthen this one's
        // streak.
        sql("DELETE FROM writing_session");
        for (const int64_t at : c.written) log(at, 100);
        const auto card = streak_card(*library, c.now);
        EXPECT_EQ(card.streakValue, c.card) << c.zone << " " << c.now;
        EXPECT_EQ(card.streakUnit, c.unit);
        const auto page = load_stats(*library, c.now);
        EXPECT_EQ(page.cards[0].value, c.page) << c.zone << " " << c.now;
        EXPECT_EQ(page.cards[0].sub, c.longest);
        EXPECT_EQ(page.heat.size(), 90u);
        // The last cell is today by the local calendar, even when nothing has been written today.
        EXPECT_EQ(page.heat.back().date, time_util::local_date(c.now));
    }
}

// With no sessions every screen must still fill its whole window: 14 days on the card, 30 daily
// bars and 90 heat cells. The goal shown is the default of 1,000 words, as no setting is stored.
TEST_F(WritingDaysTest, AnEmptyLog) {
    ZoneScope zone("Europe/Berlin");
    const auto card = streak_card(*library, berlin_short_day);
    EXPECT_EQ(card.streakValue, "0");
    EXPECT_EQ(card.streakHint, "Write today to start a streak");
    EXPECT_EQ(card.todayFraction, 0.0);
    EXPECT_EQ(card.goalLine, 1.0);
    EXPECT_EQ(card.goalButton, "/ 1.0k");
    EXPECT_EQ(card.emptyChart, "No words written in the last 14 days yet.");
    ASSERT_EQ(card.days.size(), 14u);
    EXPECT_TRUE(card.days.back().today);
    EXPECT_EQ(card.days.back().label, "Sun");
    EXPECT_EQ(card.days.back().tooltip, "Sun: 0 words");

    const auto page = load_stats(*library, berlin_short_day);
    // With no sessions there is no best hour to name, so the card shows a dash and no bar is
    // marked.
    EXPECT_EQ(page.cards[3].value, "—");
    EXPECT_EQ(page.cards[3].sub, "Write more to find out");
    for (const auto& bar : page.hours) EXPECT_FALSE(bar.best);
    for (const auto& cell : page.heat) EXPECT_EQ(cell.intensity, 0.0);
    EXPECT_EQ(page.booksEmpty, "No writing sessions logged yet.");
    EXPECT_EQ(page.daily.size(), 30u);
    EXPECT_EQ(page.todayLine, "0 / 1,000 words");
    // Columns are weeks from Sunday; 2025-12-30, the window's first day, is a Tuesday.
    EXPECT_EQ(page.heat.front().date, "2025-12-30");
    EXPECT_EQ(page.heat.front().weekday, 2);
    EXPECT_EQ(page.heat.front().week, 0u);
    // The window opens on a Tuesday, so index 5 is Sunday 2026-01-04, the first day of the second
    // column.
    EXPECT_EQ(page.heat[5].week, 1u);
    EXPECT_EQ(page.heat.front().tooltip, "Dec 30: 0 words");
}

// A goal of zero is handled in three ways. The preferences label falls back to the default of
// 1,000, the card and the stats page take zero as it is and call it reached with nothing written,
// and the dashboard raises it to one word. The fractions must come out as 0.0 although the goal
// they relate to is zero.
TEST_F(WritingDaysTest, AStoredGoalOfZeroReadsDifferentlyOnEachScreen) {
    ZoneScope zone("Europe/Berlin");
    // `today_goal` and `load_dashboard` are given no time, so the clock is set to the same moment
    // that the other calls receive.
    ClockScope clock(berlin_short_day + hour);
    const std::string id = book("Book", 100);
    sql("INSERT INTO app_setting (key, value) VALUES ('writing.daily_goal', '0')");
    EXPECT_EQ(preferences::today_goal(*library).label, "0 / 1.0k today");
    const auto page = load_stats(*library, berlin_short_day + hour);
    EXPECT_EQ(page.todayLine, "0 / 0 words — Goal reached!");
    EXPECT_TRUE(page.todayReached);
    EXPECT_EQ(page.todayFraction, 0.0);
    const auto card = streak_card(*library, berlin_short_day + hour);
    EXPECT_TRUE(card.todayReached);
    EXPECT_EQ(card.todayFraction, 0.0);
    EXPECT_EQ(card.goalLine, 0.0);
    for (const auto& bar : card.days) EXPECT_TRUE(bar.metGoal);
    const auto board = dashboard::load_dashboard(*library, id);
    EXPECT_EQ(board.goalButton, "Goal: 1w");
    EXPECT_EQ(board.goal, 1u);
    log(berlin_short_day + hour, 3);
    // Three words against a goal of one would be 300%, so this also shows that the percentage
    // stops at 100.
    EXPECT_EQ(dashboard::load_dashboard(*library, id).todayPercent, "100% of daily goal");
}

// 3570 seconds are 59.5 minutes. The card rounds that to 60 and shows an hour, while the page
// drops the half minute.
TEST_F(WritingDaysTest, TimeRoundsOnTheCardAndTruncatesOnThePage) {
    ZoneScope zone("Europe/Berlin");
    log(berlin_short_day + hour, 10, 3570);
    const auto now = berlin_short_day + 2 * hour;
    EXPECT_EQ(streak_card(*library, now).timeValue, "1h 0m");
    EXPECT_EQ(load_stats(*library, now).cards[2].value, "59m");
    EXPECT_EQ(load_stats(*library, now).cards[2].sub, "1 active day");
}

// The sessions cover a tie between hours, a tie between books, an id with no project behind it and
// a day with a single word next to one with 20,003.
TEST_F(WritingDaysTest, HoursBooksAndHeat) {
    ZoneScope zone("Europe/Berlin");
    const std::string kept = book("Kept", 4200);
    const int64_t day = berlin_short_day - 24 * hour;  // 2026-03-28 00:00 CET
    // 09:00 averages 1.5 words over two sessions, 10:00 and 14:00 average 10000.
    log(day + 9 * hour, 1, 60, kept);
    log(day + 9 * hour + 1000, 2, 60, kept);
    log(day + 10 * hour, 10000, 60, "deleted");
    log(day + 14 * hour, 10000, 60);
    log(day - 48 * hour + 8 * hour, 1, 60, kept);
    const auto page = load_stats(*library, berlin_short_day + hour);
    EXPECT_EQ(page.cards[3].value, "10am");
    EXPECT_TRUE(page.hours[10].best);
    // Hours 10 and 14 have the same average, and only the earlier one is marked as best.
    EXPECT_FALSE(page.hours[14].best);
    EXPECT_EQ(page.hours[9].tooltip, "9am: avg 2 words (2 sessions)");
    EXPECT_EQ(page.hours[8].tooltip, "8am: avg 1 word (1 session)");
    EXPECT_EQ(page.hours[0].tooltip, "12am: avg 0 words (0 sessions)");
    EXPECT_DOUBLE_EQ(page.hours[14].fraction, 1.0);
    ASSERT_EQ(page.books.size(), 3u);
    EXPECT_EQ(page.books[0].title, "Unknown");
    // Sessions logged without a book form an entry of their own, apart from those whose book id
    // matches no project. Both are titled "Unknown", so the id is what tells them apart.
    EXPECT_FALSE(page.books[0].bookId);
    EXPECT_EQ(page.books[1].title, "Unknown");
    EXPECT_EQ(page.books[1].bookId, "deleted");
    EXPECT_EQ(page.books[1].total, "0 total");
    EXPECT_EQ(page.books[2].title, "Kept");
    EXPECT_EQ(page.books[2].written, "4 words written");
    // The total is the word count of the book itself, while the line above adds up its sessions: 1
    // + 2 + 1 = 4.
    EXPECT_EQ(page.books[2].total, "4,200 total");
    // Bars are scaled to the book with the most words written, here 10,000.
    EXPECT_DOUBLE_EQ(page.books[2].fraction, 4.0 / 10000);
    const auto& small = page.heat[page.heat.size() - 4];  // 2026-03-26, 1 word
    EXPECT_EQ(small.date, "2026-03-26");
    // One word against the best day's 20,003 would be almost invisible, so a day with any writing
    // here gets 0.15 and not its true share.
    EXPECT_DOUBLE_EQ(small.intensity, 0.15);
    EXPECT_EQ(page.heat[page.heat.size() - 2].intensity, 1.0);
    EXPECT_EQ(page.cards[1].value, "20,004");
    // The average divides by the two days that have sessions: 20,004 / 2 = 10,002.
    EXPECT_EQ(page.cards[1].sub, "10,002 avg/day");
}

TEST_F(WritingDaysTest, TheDashboardsPhasePaceAndTotals) {
    ZoneScope zone("Europe/Berlin");
    const int64_t now = berlin_short_day + 12 * hour;
    ClockScope clock(now);
    struct Case {
        uint64_t words;
        std::optional<uint64_t> target;
        const char* stage;
    };
    // Without a target the stage follows the word count alone. With one it follows the share
    // written, so the same 50,000 words are drafting at 62.5%, revising at 83% and finishing at
    // 100%.
    const Case phases[] = {{1200, {}, "Planning"},        {12000, {}, "Drafting"},      {40000, {}, "Revising"},
                           {50000, 80000, "Drafting"},    {50000, 60000, "Revising"},   {50000, 50000, "Finishing"},
                           {4000, 50000, "Planning"}};
    for (const auto& c : phases)
        EXPECT_EQ(dashboard::load_dashboard(*library, book("B", c.words, c.target)).stage, c.stage) << c.words;

    const std::string id = book("Paced", 50000, 60000);
    // No writing: avg 0, the finish estimate asks for a target, a future deadline is behind.
    dashboard::set_deadline(*library, id, "2026-04-08");
    auto board = dashboard::load_dashboard(*library, id);
    EXPECT_EQ(board.finish.value, "");
    EXPECT_EQ(board.finish.detail, "Set a target word count");
    ASSERT_TRUE(board.pace);
    EXPECT_EQ(board.pace->daysLeft, "10");
    // 10,000 words are left and 10 days remain from 2026-03-29 to 2026-04-08, which makes 1,000 a
    // day.
    EXPECT_EQ(board.pace->needed, "1,000");
    EXPECT_EQ(board.pace->status, "Behind");
    EXPECT_EQ(board.pace->average, "vs 0w avg");
    EXPECT_EQ(board.deadline, "2026-04-08");

    // 1500 words today against the default goal: on track, and a finish in 7 days.
    log(now - hour, 1500, 600);
    board = dashboard::load_dashboard(*library, id);
    EXPECT_EQ(board.pace->status, "On track");
    EXPECT_EQ(board.pace->statusTone, Tone::success);
    // 10,000 / 1,500 is 6.67, rounded up to whole days. The average is the full 1,500, so days
    // without writing do not lower it.
    EXPECT_EQ(board.finish.value, "7");
    EXPECT_EQ(board.finish.detail, "days at 1,500w/day");
    // 1,500 of 1,000 words would be 1.5; the fraction is capped at 1.
    EXPECT_EQ(board.todayFraction, 1.0);
    EXPECT_TRUE(board.goalReached);
    EXPECT_EQ(board.todayPercent, "100% of daily goal");
    EXPECT_EQ(board.streak.value, "1");
    EXPECT_EQ(board.streak.detail, "day in a row");
    EXPECT_EQ(board.heat.back().level, 2);
    EXPECT_EQ(board.heat.back().tooltip, "2026-03-29: 1,500 words");
    ASSERT_EQ(board.history.size(), 1u);
    EXPECT_EQ(board.history[0].words, "1,500w");
    EXPECT_EQ(board.history[0].duration, "10m");
    EXPECT_EQ(board.totals[0].value, "1,500");

    // A deadline of today and one long past read the same: no days are left to divide the
    // remaining words by, so a dash stands in for the daily need.
    for (const char* past : {"2026-03-29", "2026-01-01"}) {
        dashboard::set_deadline(*library, id, past);
        board = dashboard::load_dashboard(*library, id);
        EXPECT_EQ(board.pace->daysLeft, "0");
        EXPECT_EQ(board.pace->needed, "—");
        EXPECT_EQ(board.pace->status, "Done!");
    }
    dashboard::set_deadline(*library, id, "next Friday");
    // Text that is not a date can be stored, but loading then gives neither a pace nor a deadline
    // and does not fail.
    EXPECT_FALSE(dashboard::load_dashboard(*library, id).pace);
    EXPECT_FALSE(dashboard::load_dashboard(*library, id).deadline);
}

TEST_F(WritingDaysTest, TodaysPercentRoundsHalvesAway) {
    ZoneScope zone("Europe/Berlin");
    const int64_t now = berlin_short_day + 12 * hour;
    ClockScope clock(now);
    const std::string id = book("B", 100);
    // Against the default goal 5 words are exactly 0.5%, which must become 1 where rounding halves
    // to even would give 0. 333 words are 33.3% and go down.
    const std::pair<int64_t, const char*> cases[] = {{5, "1% of daily goal"}, {333, "33% of daily goal"}};
    for (const auto& [words, percent] : cases) {
        sql("DELETE FROM writing_session");
        log(now, words);
        EXPECT_EQ(dashboard::load_dashboard(*library, id).todayPercent, percent);
    }
}

}  // namespace
}  // namespace quenbar::stats
