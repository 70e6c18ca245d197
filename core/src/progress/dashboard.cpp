/*
 * Builds the whole progress dashboard of a book and stores its deadline. Loading reads the book's
 * totals and a window of 30 writing days, derives average, streak and phase from them, then fills
 * the board section by section. The writing days are collected without a book id, so the goal,
 * streak and average do not depend on which book is shown. The deadline lives in a setting keyed
 * by the book id, written by set_deadline and read back on the next load.
 */
#include "progress/dashboard.h"

#include <algorithm>
#include <cmath>

#include "localization/localization.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/time_util.h"
#include "progress/writing_days.h"

namespace quenbar::dashboard {
namespace {

// A date as the interface writes its digits; the heat map keeps the stored form as its key.
std::string shown_date(const std::string& date) {
    // Each digit is formatted by itself, so leading zeros survive and the year gets no group
    // separator.
    std::string out;
    for (const char c : date)
        out += c >= '0' && c <= '9' ? localization::format_count(static_cast<uint64_t>(c - '0')) : std::string(1, c);
    return out;
}

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Rounded halves away from zero, saturating: beyond the range is the largest value,
// below zero or undefined 0.
uint64_t whole(double value) {
    const double r = std::round(value);
    // Written as a negation so that NaN, for which r > 0 is false, also gives 0.
    if (!(r > 0)) return 0;
    // As a double the literal becomes 2 to the power 64, one past the largest uint64_t. Casting a
    // value that large would be undefined, so the test must come before the cast.
    return r >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(r);
}

// Rounds up without adding b first, which could overflow: 1000 by 300 is 3 with a remainder, so 4.
// b must not be 0; both callers test for that beforehand.
uint64_t divide_up(uint64_t a, uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

struct Phase {
    const char* stage;
    const char* advice;
};

constexpr Phase planning{"Planning",
                         "Lock story bible canon and beat milestones before raising your daily word target."};
constexpr Phase drafting{"Drafting", "Prioritize momentum: hit your daily goal and defer line edits to revision."};
constexpr Phase revising{"Revising", "Focus high-risk chapters first using the revision heatmap."};
constexpr Phase finishing{"Finishing", "Read the whole book through once more, then export it."};

// The tests run in order, so a book under 5000 words is in planning even if its target is smaller.
// With no target, drafting ends at 35000 words. With a target of 80000, drafting lasts until 52000
// words (65%), revising until 80000, and finishing starts there.
Phase phase_of(uint64_t words, uint64_t target) {
    if (words < 5000) return planning;
    if (target == 0) return words < 35000 ? drafting : revising;
    if (static_cast<double>(target) * 0.65 > static_cast<double>(words)) return drafting;
    return words < target ? revising : finishing;
}

}  // namespace

// The lock is held from the first read to the last. That is why the signals come from
// collect_signals, which works on the open connection, and not from load_signals, which would take
// the lock again.
ProgressDashboard load_dashboard(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const ProjectSummary book = store::project_summary(connection, book_id);
    const stats::WritingDays writing = stats::collect_writing_days(connection, time_util::now_ms(), 30);

    const uint64_t words = book.wordCount;
    const uint64_t target = book.targetWordCount.value_or(0);
    // The test comes first because the subtraction is unsigned and would wrap once the book is
    // past its target.
    const uint64_t remaining = words >= target ? 0 : target - words;
    // Today is the last entry of the window. back() needs at least one day, so this relies on the
    // window never being empty.
    const uint64_t today_words = writing.days.back().words;
    // At least 1, because the goal is a divisor below.
    const uint32_t goal = std::max<uint32_t>(writing.goal, 1);
    uint64_t sum = 0;
    uint64_t seconds = 0;
    uint64_t active = 0;
    // Starts at 1 so that the heat map's division stays defined when nothing was written in the
    // window.
    uint64_t max_day = 1;
    for (const auto& day : writing.days) {
        sum += day.words;
        seconds += day.seconds;
        if (day.words > 0) ++active;
        max_day = std::max(max_day, day.words);
    }
    // Averaged over the days with words, not over all 30: 3000 words on 4 active days give 750.
    // With no active day the divisor is 1 and the average 0.
    const uint64_t avg = whole(static_cast<double>(sum) / static_cast<double>(std::max<uint64_t>(active, 1)));
    const double ratio = static_cast<double>(today_words) / goal;
    const uint64_t streak = stats::current_streak(writing.days);
    // 29 days after the start is the thirtieth day, the one days.back() holds. Taking it from the
    // window avoids a second look at the clock, which might already show the next day.
    const year_month_day today{sys_days{writing.start} + std::chrono::days{29}};
    const Phase phase = phase_of(words, target);

    ProgressDashboard board;
    board.title = "Writing Progress";
    board.bookTitle = book.title;
    board.coachTitle = "Milestone Coach";
    board.coachText = phase.advice;
    board.stage = phase.stage;
    board.todayLabel = "Today";
    board.goal = goal;
    board.goalButton = "Goal: " + localization::format_count(goal) + "w";
    board.goalTooltip = "Click to edit daily goal";
    board.todayWords = localization::format_count(today_words);
    board.wordsUnit = "words";
    board.todayFraction = std::min(1.0, ratio);
    // Compared on the plain counts because the percentage is rounded: 996 of 1000 words shows as
    // 100% without the goal being reached.
    board.goalReached = today_words >= goal;
    board.todayPercent = localization::format_count(std::min<uint64_t>(whole(ratio * 100), 100)) + "% of daily goal";
    board.streak = {.label = "Streak",
                    .value = localization::format_count(streak),
                    .detail = streak == 1 ? "day in a row" : "days in a row"};
    board.finish.label = "Finish in";
    // A zero average would be a zero divisor. With 20000 words remaining at 750 a day the estimate
    // is 27 days, rounded up from 26.7.
    if (avg > 0 && words < target) {
        board.finish.value = localization::format_count(divide_up(remaining, avg));
        board.finish.detail = "days at " + localization::format_count(avg) + "w/day";
    } else {
        board.finish.detail = "Set a target word count";
    }

    board.deadlineTitle = "Deadline & Pace";
    board.setDeadline = "Set deadline…";
    board.deadlineHelp = "Set a deadline to see how many words you need to write each day.";
    const auto stored = store::get_setting(connection, "deadline:" + book_id);
    // With no stored text, or one that does not read as a date, the board's deadline and pace stay
    // unset.
    if (const auto deadline = stored ? time_util::read_date(*stored) : std::nullopt) {
        // The difference is signed, so a past deadline comes out negative and is then raised to 0,
        // as is a deadline of today.
        const auto ahead = (sys_days{*deadline} - sys_days{today}).count();
        const uint64_t days_left = ahead > 0 ? static_cast<uint64_t>(ahead) : 0;
        DeadlinePace pace;
        pace.daysLeft = localization::format_count(days_left);
        pace.daysLeftLabel = "days left";
        pace.neededLabel = "words/day needed";
        // Needs at least one whole day to divide by. 20000 words remaining over 25 days need 800 a
        // day, so an average of 750 is behind and one of 800 is on track.
        if (days_left >= 1 && words < target) {
            const uint64_t needed = divide_up(remaining, days_left);
            pace.needed = localization::format_count(needed);
            const bool behind = avg < needed;
            pace.status = behind ? "Behind" : "On track";
            pace.statusTone = behind ? Tone::warning : Tone::success;
        } else {
            pace.needed = "—";
            pace.status = "Done!";
            pace.statusTone = Tone::muted;
        }
        pace.neededTone = pace.statusTone;
        pace.average = "vs " + localization::format_count(avg) + "w avg";
        board.deadline = time_util::date_text(*deadline);
        board.pace = pace;
    }

    board.heatTitle = "Last " + localization::format_count(30) + " Days";
    board.heatStart = localization::format_count(30) + " days ago";
    board.heatEnd = "Today";
    std::vector<SessionRow> history;
    // Runs from the oldest day to today, the index being the distance in days from the window's
    // start.
    for (std::size_t i = 0; i < writing.days.size(); ++i) {
        const auto& day = writing.days[i];
        const std::string date =
            time_util::date_text(year_month_day{sys_days{writing.start} + std::chrono::days{static_cast<int64_t>(i)}});
        const double share = static_cast<double>(day.words) / static_cast<double>(max_day);
        // The level is relative to the busiest day: if that had 2000 words, 400 words are level 1
        // and 500, exactly a quarter, are level 2. Level 0 is kept for days without words, though
        // such a day still gets a history row if it had a session.
        board.heat.push_back(HeatDay{.date = date,
                                     .level = static_cast<uint8_t>(day.words == 0 ? 0 : share < 0.25 ? 1 : 2),
                                     .tooltip = shown_date(date) + ": " + localization::word_count_text(day.words)});
        if (day.sessions > 0)
            history.push_back(SessionRow{.date = shown_date(date),
                                         .fraction = share,
                                         .words = localization::format_count(day.words) + "w",
                                         .duration = stats::duration_text(day.seconds)});
    }
    // Newest first before the cut, so that the rows dropped beyond 14 are the oldest.
    std::reverse(history.begin(), history.end());
    if (history.size() > 14) history.resize(14);

    board.totals = {
        {.label = localization::format_count(30) + "-day total", .value = localization::format_count(sum),
         .detail = "words written"},
        {.label = "Avg per session", .value = localization::format_count(avg), .detail = "words per active day"},
        {.label = "Time writing",
         .value = stats::duration_text(seconds),
         .detail = "last " + localization::format_count(30) + " days"},
    };

    const auto signals = collect_signals(connection, book_id);
    board.riskTitle = "Chapter Risk Ranking";
    // The signals arrive sorted by falling score, so the first six are the highest. The minimum
    // keeps the range inside the list for shorter books.
    board.risk.assign(signals.begin(), signals.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(6, signals.size())));
    board.riskEmpty = "Risk scoring unavailable yet.";
    board.heatmapTitle = "Revision Heatmap";
    board.heatmap = signals;
    board.heatmapEmpty = "Heatmap unavailable yet.";
    board.historyTitle = "Session History";
    board.history = std::move(history);
    return board;
}

void set_deadline(store::Library& library, const std::string& book_id, const std::optional<std::string>& date) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The result is not used. Should the lookup throw, nothing is stored for this book id.
    store::project_summary(connection, book_id);
    const auto day = date ? time_util::read_date(*date) : std::nullopt;
    // Clearing overwrites the setting with the empty text and does not delete it. A valid date is
    // written from its parsed form, so the stored text has one format whatever was typed.
    store::set_setting(connection, "deadline:" + book_id, day ? time_util::date_text(*day) : std::string());
}

}  // namespace quenbar::dashboard
