#pragma once
// Calendar dates of stored times in the system's local time zone.

#include <cstdint>
#include <string>

namespace quenbar::time_util {

// "YYYY-MM-DD" of the moment `ms` milliseconds after 1970-01-01 00:00 UTC, local time.
std::string local_date(int64_t ms);

}  // namespace quenbar::time_util
