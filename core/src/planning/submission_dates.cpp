/*
 * Converts calendar dates between the text of a form, year_month_day values and stored
 * milliseconds. A typed date goes through read_query_date and utc_midnight_ms on its way to
 * storage, and utc_date brings it back for display. Ages and response times are differences of
 * whole day numbers, so the time of day does not affect them.
 */
#include "planning/submission_dates.h"

#include <cstdio>
#include <ctime>

#include "localization/localization.h"
#include "shared/text_helpers.h"
#include "shared/time_util.h"

namespace quenbar::submissions {
namespace {

using namespace std::chrono;

// C++ division drops the fraction towards zero, which would put times just before 1970 on the
// wrong day. For -1 ms, -1 / 86400000 is 0 with a remainder and differing signs, so the result is
// -1, 1969-12-31.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t day_number(const year_month_day& date) { return sys_days(date).time_since_epoch().count(); }

}  // namespace

year_month_day today(int64_t now_ms) {
    // local_date always writes a real date, so this read cannot miss.
    return read_query_date(time_util::local_date(now_ms)).value_or(year_month_day{1970y / January / 1d});
}

std::optional<year_month_day> read_query_date(const std::string& text) {
    const std::string trimmed(text_helpers::trim_white_space(text));
    if (trimmed.empty()) return std::nullopt;
    std::tm parts{};
    const char* end = strptime(trimmed.c_str(), "%Y-%m-%d", &parts);
    if (!end || *end != '\0') return std::nullopt;
    // strptime takes any day up to 31 whatever the month.
    const year_month_day date{year(parts.tm_year + 1900), month(unsigned(parts.tm_mon + 1)),
                              day(unsigned(parts.tm_mday))};
    // Turns down a text such as 2024-02-31, which strptime accepts.
    if (!date.ok()) return std::nullopt;
    return date;
}

int64_t utc_midnight_ms(const year_month_day& date) { return day_number(date) * day_ms; }

year_month_day utc_date(int64_t ms) {
    const int64_t days_since_epoch = floor_div(ms, day_ms);
    // Keeps within four-digit years.
    if (days_since_epoch < -4'371'000 || days_since_epoch > 2'932'000) return 1970y / January / 1d;
    return year_month_day{sys_days{days{days_since_epoch}}};
}

std::string date_text(const year_month_day& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return buffer;
}

// Negative when the response falls on an earlier UTC day than the query date.
int64_t days_between(const year_month_day& query_date, int64_t response_ms) {
    return day_number(utc_date(response_ms)) - day_number(query_date);
}

std::optional<std::string> age_text(const year_month_day& query_date, const year_month_day& today) {
    const int64_t days = day_number(today) - day_number(query_date);
    if (days < 0) return std::nullopt;
    if (days == 0) return "Today";
    if (days == 1) return localization::format_count(1) + " day ago";
    return localization::format_count(static_cast<uint64_t>(days)) + " days ago";
}

}  // namespace quenbar::submissions
