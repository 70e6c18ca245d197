/*
 * Fills the library home's progress card from one collection of 30 days of writing. The lock is
 * held only while the days are collected; totals, streak, chart and texts are then worked out from
 * that copy. The last entry of the days is today, and the chart uses the last 14, so the
 * collection must hold at least that many.
 */
#include <algorithm>
#include <numeric>

#include "localization/compact_count.h"
#include "localization/localization.h"
#include "progress/stats.h"
#include "progress/writing_days.h"

namespace quenbar::stats {

WritingProgressCard streak_card(store::Library& library, int64_t now_ms) {
    WritingDays writing;
    {
        auto lock = library.lock();
        writing = collect_writing_days(lock.connection(), now_ms, 30);
    }
    const uint64_t today = writing.days.back().words;
    uint64_t month_words = 0;
    uint64_t month_seconds = 0;
    for (const auto& day : writing.days) {
        month_words += day.words;
        month_seconds += day.seconds;
    }
    uint64_t chart_max = 0;
    for (std::size_t i = writing.days.size() - 14; i < writing.days.size(); ++i)
        chart_max = std::max(chart_max, writing.days[i].words);
    // Bars and goal line share this scale, so the goal always fits the chart. With a goal of 1000,
    // a best day of 800 puts the line at 1.0 and one of 2000 puts it at 0.5. The fallback to 1
    // avoids dividing by zero when both are 0.
    uint64_t scale = std::max<uint64_t>(chart_max, writing.goal);
    if (scale == 0) scale = 1;
    const uint64_t streak = current_streak(writing.days);
    // Rounded to the nearest minute, unlike the statistics page, which truncates.
    const uint64_t rounded = month_seconds + 30;

    WritingProgressCard card;
    card.todayLabel = "Today";
    card.todayValue = localization::compact_count(today);
    card.todayFraction = writing.goal == 0 ? 0.0 : std::min(1.0, static_cast<double>(today) / writing.goal);
    card.todayReached = today >= writing.goal;
    card.goal = writing.goal;
    card.goalButton = "/ " + localization::compact_count(writing.goal);
    card.saveGoalLabel = "Save goal";
    card.streakLabel = "Streak";
    card.streakValue = localization::format_count(streak);
    card.streakUnit = streak == 1 ? "day" : "days";
    card.streakHint = streak == 0 ? "Write today to start a streak" : "Keep it going!";
    card.monthLabel = localization::format_count(30) + "-Day Total";
    card.monthValue = localization::compact_count(month_words);
    // Averages over all 30 days, idle ones included; adding 15 rounds to the nearest word, so 105
    // words give 4.
    card.monthHint = "~" + localization::format_count((month_words + 15) / 30) + " words/day avg";
    card.timeLabel = "Time Spent";
    card.timeValue = duration_text(rounded);
    card.timeHint = "Last " + localization::format_count(30) + " days";
    card.chartTitle = "Last " + localization::format_count(14) + " Days";
    card.legendWords = "Words written";
    card.legendGoal = "Daily goal";
    card.days = day_bars(writing, 14, scale);
    card.goalLine = std::min(1.0, static_cast<double>(writing.goal) / static_cast<double>(scale));
    if (chart_max == 0)
        card.emptyChart = "No words written in the last " + localization::format_count(14) + " days yet.";
    return card;
}

}  // namespace quenbar::stats
