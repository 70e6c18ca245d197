/*
 * Formats the current second as a twenty-character UTC string, well within the 32-byte buffer.
 */
#include "transfer/export/utc_time.h"

#include <ctime>

namespace quenbar::export_ {

std::string utc_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace quenbar::export_
