/*
 * Reads a window of writing sessions once and sums it three ways, then derives streaks, chart bars
 * and labels from the sums without going back to the store. collect_writing_days gives its day
 * list one slot per date, empty days included. The streak functions and day_bars depend on that,
 * since they treat neighbouring slots as neighbouring dates and the last slot as today.
 */
#include "progress/writing_days.h"

#include <algorithm>

#include "store/core_error.h"
#include "localization/localization.h"
#include "progress/stats.h"
#include "shared/time_util.h"

namespace quenbar::stats {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// A negative stored value counts as 0; cast directly, it would wrap to a huge unsigned total.
uint64_t non_negative(int64_t value) { return value > 0 ? static_cast<uint64_t>(value) : 0; }

void add(DayTotal& total, uint64_t words, uint64_t seconds) {
    total.words += words;
    total.seconds += seconds;
    total.sessions += 1;
}

}  // namespace

WritingDays collect_writing_days(store::Connection& connection, int64_t now_ms, uint32_t count) {
    const auto end = time_util::read_date(time_util::local_date(now_ms));
    if (!end) throw CoreError::refused(localization::text("Invalid date"));
    WritingDays result;
    // Both ends are included, so a count of 7 starts six days before today. A count of 0 starts
    // today instead of wrapping at 0 - 1.
    result.start = year_month_day{sys_days{*end} - days{count > 0 ? count - 1 : 0}};
    result.goal = stored_daily_goal(connection);
    result.days.assign(count, DayTotal{});
    store::Statement statement(connection,
                               "SELECT date,words,duration,created_at,project_id FROM writing_session WHERE date "
                               "BETWEEN ?1 AND ?2");
    statement.bind({time_util::date_text(result.start), time_util::date_text(*end)});
    const sys_days first{result.start};
    while (statement.step()) {
        const auto date = time_util::read_date(statement.text(0));
        if (!date) continue;
        const auto index = (sys_days{*date} - first).count();
        // A row outside the window is dropped before any of the three sums, so days, hours and
        // books cover the same sessions. The check also keeps the index inside the list, which is
        // empty when count is 0.
        if (index < 0 || index >= static_cast<int64_t>(count)) continue;
        const uint64_t words = non_negative(statement.integer(1));
        const uint64_t seconds = non_negative(statement.integer(2));
        add(result.days[static_cast<std::size_t>(index)], words, seconds);
        add(result.hours[static_cast<std::size_t>(time_util::local_hour(statement.integer(3)))], words, seconds);
        add(result.books[statement.optional_text(4)], words, seconds);
    }
    return result;
}

uint64_t current_streak(const std::vector<DayTotal>& days) {
    if (days.empty()) return 0;
    std::size_t end = days.size();
    // An empty today does not break the run: words of 0, 300, 200, 0 give 2, while 300, 0, 0 give
    // 0.
    if (days.back().words == 0) --end;
    uint64_t streak = 0;
    while (end > 0 && days[end - 1].words > 0) {
        ++streak;
        --end;
    }
    return streak;
}

uint64_t longest_streak(const std::vector<DayTotal>& days) {
    uint64_t longest = 0;
    uint64_t run = 0;
    for (const auto& day : days) {
        // Words of 5, 5, 0, 5 take the run through 1, 2, 0, 1, so the longest is 2.
        run = day.words > 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

std::string weekday_label(year_month_day date) {
    static constexpr const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (!date.ok()) return {};
    return names[std::chrono::weekday{sys_days{date}}.c_encoding()];
}

std::vector<DayBar> day_bars(const WritingDays& writing, std::size_t count, uint64_t scale) {
    std::vector<DayBar> bars;
    if (writing.days.size() < count) return bars;
    // With a 30-day window and a count of 7 this is 23. The loop index stays relative to the whole
    // window, so start plus i is the date of slot i.
    const std::size_t first = writing.days.size() - count;
    for (std::size_t i = first; i < writing.days.size(); ++i) {
        const year_month_day date{sys_days{writing.start} + days{static_cast<int64_t>(i)}};
        const uint64_t words = writing.days[i].words;
        const std::string label = weekday_label(date);
        // The fraction is capped at full height: at a scale of 1000, 500 words give 0.5 and 1500
        // give 1.0. A scale of 0 gives 0.0 rather than a division by zero.
        bars.push_back(DayBar{
            .date = time_util::date_text(date),
            .label = label,
            .words = words,
            .fraction = scale == 0 ? 0.0 : std::min(1.0, static_cast<double>(words) / static_cast<double>(scale)),
            .metGoal = words >= writing.goal,
            .today = i + 1 == writing.days.size(),
            .tooltip = label + ": " + localization::word_count_text(words),
        });
    }
    return bars;
}

std::string duration_text(uint64_t seconds) {
    if (seconds < 3600) return localization::format_count(seconds / 60) + "m";
    // 5430 seconds are 90 whole minutes, shown as "1h 30m".
    return localization::format_count(seconds / 3600) + "h " + localization::format_count((seconds / 60) % 60) + "m";
}

}  // namespace quenbar::stats
