/*
 * Supplies the current time in milliseconds since 1970 and turns such instants into local hours
 * and dates, and date text into calendar dates. A process-wide test clock, held in two atomics,
 * replaces the system clock in now_ms() while it is set. Instants before 1970 are rounded down,
 * and those the calendar cannot hold fall back to a fixed date.
 */
#include "shared/time_util.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>

namespace quenbar::time_util {
namespace {

// Plain division rounds toward zero, which would put -1 ms in second 0; this gives -1, the last
// second of 1969.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out;
    // A sum overflows only when both operands have the same sign, so the sign of `b` tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// The UTC calendar of a second count; a second outside the calendar's range is 1970-01-01.
std::tm utc(int64_t seconds) {
    std::tm parts{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (!gmtime_r(&t, &parts) || parts.tm_year + 1900 > 9999 || parts.tm_year + 1900 < -9999) {
        const std::time_t zero = 0;
        gmtime_r(&zero, &parts);
    }
    return parts;
}

std::atomic<bool> test_clock_set{false};
std::atomic<int64_t> test_clock{0};

// One or more ASCII digits, the whole text.
std::optional<int> read_part(std::string_view text) {
    // Nine digits at most, so the value always fits an int.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading minus, hence the test of the first character; the `end` test
    // refuses trailing text such as "12x".
    if (error != std::errc{} || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return value;
}

}  // namespace

int64_t now_ms() {
    if (test_clock_set.load()) return test_clock.load();
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0;
    return duration_cast<milliseconds>(since).count();
}

void set_test_clock(std::optional<int64_t> ms) {
    // The value goes in before the flag, so a thread that sees the flag go up finds the value in
    // place.
    test_clock.store(ms.value_or(0));
    test_clock_set.store(ms.has_value());
}

std::optional<std::chrono::year_month_day> read_date(std::string_view text) {
    const auto first = text.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = text.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto year = read_part(text.substr(0, first));
    const auto month = read_part(text.substr(first + 1, second - first - 1));
    const auto day = read_part(text.substr(second + 1));
    // Bounded before the chrono types are built, because month and day hold unspecified values
    // above 255. Zeros and dates such as 2023-02-29 are left to ok(). Padding is not required:
    // "2024-2-9" is read.
    if (!year || !month || !day || *year > 9999 || *month > 12 || *day > 31) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string date_text(std::chrono::year_month_day date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

std::chrono::year_month_day local_day(int64_t ms) {
    // Goes through the text form, so a year below 0, whose text starts with "-", cannot be read
    // back and gives 1970-01-01.
    if (const auto date = read_date(local_date(ms))) return *date;
    return std::chrono::year{1970} / 1 / 1;
}

int local_hour(int64_t ms) {
    const std::time_t instant = static_cast<std::time_t>(floor_div(ms, 1000));
    std::tm local{};
    if (!localtime_r(&instant, &local)) return 0;
    return local.tm_hour;
}

// Finds the zone's offset at this instant, adds it to the time and reads the sum as a UTC
// calendar: 23:30 UTC at +2 hours becomes 01:30, so the next day's date is written.
std::string local_date(int64_t ms) {
    const int64_t seconds = floor_div(ms, 1000);
    const std::tm at = utc(seconds);
    std::tm local{};
    const std::time_t instant = timegm(const_cast<std::tm*>(&at));
    localtime_r(&instant, &local);
    const int64_t offset_ms = static_cast<int64_t>(local.tm_gmtoff) * 1000;
    // The sum saturates because `ms` may lie near the int64 limits; utc() then turns such a far
    // second into 1970-01-01.
    const std::tm shifted = utc(floor_div(saturating_add(ms, offset_ms), 1000));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", shifted.tm_year + 1900, shifted.tm_mon + 1,
                  shifted.tm_mday);
    return buffer;
}

}  // namespace quenbar::time_util
