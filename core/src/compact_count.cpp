#include "compact_count.h"

#include <cmath>
#include <cstdio>

#include "localization.h"

namespace quenbar::localization {

std::string compact_count(uint64_t count) {
    if (count < 1000) return format_count(count);
    std::string text;
    if (count % 1000 == 250) {
        text = std::to_string(count / 1000) + ".3k";
    } else {
        // printf rounds the double's exact value correctly, ties to even.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1fk", static_cast<double>(count) / 1000.0);
        text = buffer;
    }
    return localize_number_text(text);
}

}  // namespace quenbar::localization
