#pragma once
// Calendar dates of the submissions tracker: query dates are whole days stored as
// their UTC midnight, "today" is the writer's local date.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quenbar::submissions {

inline constexpr int64_t day_ms = 86'400'000;

// The local calendar date at the instant `now_ms`.
std::chrono::year_month_day today(int64_t now_ms);

// Reads "%Y-%m-%d" from the trimmed text; none unless the whole text is read and
// the day exists in its month.
std::optional<std::chrono::year_month_day> read_query_date(const std::string& text);

// The milliseconds of the date's midnight in UTC.
int64_t utc_midnight_ms(const std::chrono::year_month_day& date);

// The UTC calendar date of a stored time; a time too far from 1970 reads as 1970-01-01.
std::chrono::year_month_day utc_date(int64_t ms);

std::string date_text(const std::chrono::year_month_day& date);

// Whole days from the query date to the UTC date of the response time.
int64_t days_between(const std::chrono::year_month_day& query_date, int64_t response_ms);

// "Today", "1 day ago", "{n} days ago"; none for a date after today.
std::optional<std::string> age_text(const std::chrono::year_month_day& query_date,
                                    const std::chrono::year_month_day& today);

}  // namespace quenbar::submissions
