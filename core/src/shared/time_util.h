#pragma once
// Calendar dates of stored times in the system's local time zone.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenbar::time_util {

// "YYYY-MM-DD" of the moment `ms` milliseconds after 1970-01-01 00:00 UTC, local time.
std::string local_date(int64_t ms);

// The system clock in milliseconds since 1970 (0 before 1970), or the test clock.
int64_t now_ms();
// Tests fix the clock with a time; none goes back to the system clock.
void set_test_clock(std::optional<int64_t> ms);

// A calendar date written year-month-day with one or more digits each ("2025-3-7");
// none for any other text or a day the month lacks.
std::optional<std::chrono::year_month_day> read_date(std::string_view text);
// "YYYY-MM-DD".
std::string date_text(std::chrono::year_month_day date);
// The local calendar date of the moment `ms`.
std::chrono::year_month_day local_day(int64_t ms);
// The local hour of day (0 to 23) of the moment `ms`, with the zone's offset at that instant.
int local_hour(int64_t ms);

}  // namespace quenbar::time_util
