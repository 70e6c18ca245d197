#pragma once
// The time a package is written, as Word and EPUB metadata carry it.

#include <string>

namespace quenbar::export_ {

// "YYYY-MM-DDTHH:MM:SSZ" of the current time in UTC.
std::string utc_time_now();

}  // namespace quenbar::export_
