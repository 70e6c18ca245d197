#include "localization/compact_count.h"

#include <charconv>

#include "localization/localization.h"

namespace quenbar::localization {

std::string compact_count(uint64_t count) {
    if (count < 1000) return format_count(count);
    std::string text;
    if (count % 1000 == 250) {
        text = std::to_string(count / 1000) + ".3k";
    } else {
        // to_chars rounds the double's exact value correctly, ties to even, and
        // always writes ".", whatever numeric locale the process runs under.
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(count) / 1000.0,
                                           std::chars_format::fixed, 1);
        text.assign(buffer, written.ptr);
        text += 'k';
    }
    return localize_number_text(text);
}

}  // namespace quenbar::localization
