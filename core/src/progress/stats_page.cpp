/*
 * Builds the statistics page from 90 days of sessions and the list of books. One pass over the
 * days gives the totals that the cards, heat map and daily chart draw on; the hourly and per-book
 * sums come ready from collect_writing_days. The library stays locked throughout, because the book
 * titles are read from the same connection later on. Sections without data get zero fractions or a
 * replacement text.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "localization/localization.h"
#include "progress/stats.h"
#include "store/queries.h"
#include "shared/time_util.h"
#include "progress/writing_days.h"

namespace quenbar::stats {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Only exactly 1 is singular, so 0 reads "0 days".
std::string plural(uint64_t n, const char* unit) {
    return localization::format_count(n) + " " + unit + (n == 1 ? "" : "s");
}

// Takes an hour from 0 to 23 to the 12-hour clock: 0 is 12am, 12 is 12pm, 13 is 1pm.
std::string hour_text(int hour) {
    return localization::format_count(hour % 12 == 0 ? 12 : hour % 12) + (hour < 12 ? "am" : "pm");
}

// "Mar 7".
std::string month_day(year_month_day date) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(months[static_cast<unsigned>(date.month()) - 1]) + " " +
           localization::format_count(static_cast<unsigned>(date.day()));
}

// Words per session, not per day: 600 words in 3 sessions average 200. An hour without sessions
// gives 0 rather than dividing by zero.
double hour_average(const DayTotal& hour) {
    return static_cast<double>(hour.words) / static_cast<double>(std::max<uint64_t>(hour.sessions, 1));
}

uint64_t rounded(double value) {
    const double r = std::round(value);
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0 and never
    // reaches the cast.
    if (!(r > 0)) return 0;
    return r >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(r);
}

}  // namespace

AnalyticsPage load_stats(store::Library& library, int64_t now_ms) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const WritingDays writing = collect_writing_days(connection, now_ms, 90);

    uint64_t total_words = 0;
    uint64_t total_seconds = 0;
    uint64_t active = 0;
    uint64_t max_day = 0;
    for (const auto& day : writing.days) {
        total_words += day.words;
        total_seconds += day.seconds;
        if (day.words > 0) ++active;
        max_day = std::max(max_day, day.words);
    }
    const uint64_t today = writing.days.back().words;
    int best = 0;
    // The strict comparison lets the earliest hour win a tie. With no words at all, best stays at
    // 0, which is why the card and the bars also check active before showing it.
    for (int hour = 1; hour < 24; ++hour)
        if (hour_average(writing.hours[hour]) > hour_average(writing.hours[best])) best = hour;
    const double best_average = hour_average(writing.hours[best]);

    AnalyticsPage page;
    page.title = "Analytics";
    // The average counts only days with words, and half the divisor is added to round: 500 words
    // on 3 active days give 501 / 3 = 167. At least 1 keeps an empty period from dividing by zero.
    const uint64_t active_divisor = std::max<uint64_t>(active, 1);
    page.cards = {
        {.label = "Current Streak",
         .value = plural(current_streak(writing.days), "day"),
         .sub = "Longest: " + plural(longest_streak(writing.days), "day")},
        {.label = "Total Words (" + localization::format_count(90) + "d)",
         .value = localization::format_count(total_words),
         .sub = localization::format_count((total_words + active_divisor / 2) / active_divisor) + " avg/day"},
        {.label = "Time Writing", .value = duration_text(total_seconds), .sub = plural(active, "active day")},
        {.label = "Best Hour",
         .value = active > 0 ? hour_text(best) : "—",
         .sub = active > 0 ? "Most productive writing time" : "Write more to find out"},
    };

    page.heatTitle = "Writing Activity (" + localization::format_count(90) + " days)";
    page.heatLess = "Less";
    page.heatMore = "More";
    page.dayNames = {"", "Mon", "", "Wed", "", "Fri", ""};
    // c_encoding numbers the days from Sunday as 0, the order dayNames follows too.
    const unsigned first_weekday = std::chrono::weekday{sys_days{writing.start}}.c_encoding();
    for (std::size_t i = 0; i < writing.days.size(); ++i) {
        const year_month_day date{sys_days{writing.start} + std::chrono::days{static_cast<int64_t>(i)}};
        const uint64_t words = writing.days[i].words;
        const double share = max_day == 0 ? 0.0 : static_cast<double>(words) / static_cast<double>(max_day);
        // The weekday of the first day shifts the week count so that a new week begins on each
        // Sunday. If the period starts on a Wednesday (3), day 4 is a Sunday and (3 + 4) / 7 puts
        // it in week 1. The intensity floor of 0.15 keeps a day with few words apart from an empty
        // one: 10 words against a best day of 1000 show as 0.15, not 0.01.
        page.heat.push_back(HeatCell{
            .date = time_util::date_text(date),
            .weekday = static_cast<uint8_t>(std::chrono::weekday{sys_days{date}}.c_encoding()),
            .week = static_cast<uint32_t>((first_weekday + i) / 7),
            .intensity = words == 0 ? 0.0 : std::clamp(share, 0.15, 1.0),
            .tooltip = month_day(date) + ": " + localization::word_count_text(words),
        });
    }

    page.dailyTitle = "Daily Words (last " + localization::format_count(30) + " days)";
    // Scaled by the best day of all 90, not of the 30 shown, so the bars stay low if the peak came
    // earlier.
    page.daily = day_bars(writing, 30, max_day);
    page.dailyStart = localization::format_count(30) + " days ago";
    page.dailyEnd = "Today";

    page.hoursTitle = "Productivity by Hour";
    for (int hour = 0; hour < 24; ++hour) {
        const auto& total = writing.hours[hour];
        const double average = hour_average(total);
        // best_average is the largest of the 24, so no fraction exceeds 1; dividing by at least
        // 1.0 covers the case where every hour is empty.
        page.hours.push_back(HourBar{
            .hour = static_cast<uint8_t>(hour),
            .fraction = average / std::max(best_average, 1.0),
            .best = hour == best && active > 0,
            .tooltip = hour_text(hour) + ": avg " + localization::word_count_text(rounded(average)) + " (" +
                       plural(total.sessions, "session") + ")",
        });
    }
    // Midnight appears twice, as the start and the end of the day.
    page.hourAxis = {hour_text(0), hour_text(6), hour_text(12), hour_text(18), hour_text(0)};

    page.booksTitle = "Words by Project (" + localization::format_count(90) + " days)";
    std::unordered_map<std::string, ProjectSummary> listed;
    // Indexed by id once, so that each entry below finds its book without another query.
    for (auto& book : store::list_project_summaries(connection)) listed.emplace(book.id, std::move(book));
    std::vector<std::pair<std::optional<std::string>, DayTotal>> entries(writing.books.begin(), writing.books.end());
    // Most words first; the stable sort leaves books with equal counts in the order they were
    // collected. The first entry then holds the largest count and sets the scale of the bars.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second.words > b.second.words; });
    const uint64_t books_scale = entries.empty() ? 0 : entries.front().second.words;
    for (const auto& [id, total] : entries) {
        // Sessions without a book, such as those of library-wide sprints, and ids not in the list
        // both miss here. They keep their words and time but show as "Unknown" with a total of 0.
        const auto found = id ? listed.find(*id) : listed.end();
        const bool known = found != listed.end();
        page.books.push_back(BookWords{
            .bookId = id,
            .title = known ? found->second.title : "Unknown",
            .written = localization::word_count_text(total.words) + " written",
            .time = duration_text(total.seconds),
            .total = localization::format_count(known ? found->second.wordCount : 0) + " total",
            .fraction = books_scale == 0
                            ? 0.0
                            : std::min(1.0, static_cast<double>(total.words) / static_cast<double>(books_scale)),
        });
    }
    if (entries.empty()) page.booksEmpty = "No writing sessions logged yet.";

    page.todayTitle = "Today's Progress";
    page.goalLine = "Goal: " + localization::word_count_text(writing.goal);
    page.todayReached = today >= writing.goal;
    // A goal stored as 0 would divide by zero, so the fraction is then 0.
    page.todayFraction = writing.goal == 0 ? 0.0 : std::min(1.0, static_cast<double>(today) / writing.goal);
    page.todayLine = localization::format_count(today) + " / " + localization::format_count(writing.goal) + " words" +
                     (page.todayReached ? " — Goal reached!" : "");
    return page;
}

}  // namespace quenbar::stats
