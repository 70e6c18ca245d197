/*
 * Turns a millisecond time into a local date by looking up the system zone's offset at that
 * moment, adding it and splitting the sum as if it were UTC.
 */
#include "time_util.h"

#include <cstdio>
#include <ctime>
#include <limits>

namespace quenbar::time_util {
namespace {

// Rounds toward minus infinity so that times before 1970 keep their day: -1 ms gives second -1, on
// 1969-12-31 UTC, where plain division would give 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out;
    // A sum overflows only when both numbers have the same sign, so the sign of b alone picks the
    // limit.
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

}  // namespace

std::string local_date(int64_t ms) {
    const int64_t seconds = floor_div(ms, 1000);
    const std::tm at = utc(seconds);
    std::tm local{};
    const std::time_t instant = timegm(const_cast<std::tm*>(&at));
    localtime_r(&instant, &local);
    // tm_gmtoff counts seconds east of UTC, daylight saving included: one hour east gives 3600000
    // ms.
    const int64_t offset_ms = static_cast<int64_t>(local.tm_gmtoff) * 1000;
    const std::tm shifted = utc(floor_div(saturating_add(ms, offset_ms), 1000));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", shifted.tm_year + 1900, shifted.tm_mon + 1,
                  shifted.tm_mday);
    return buffer;
}

}  // namespace quenbar::time_util
