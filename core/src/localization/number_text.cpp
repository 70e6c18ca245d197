// Numbers written in the current interface language's digits, grouping and decimal sign.

#include "localization/localization.h"
#include "localization/tables.h"
#include "shared/text_helpers.h"

namespace quenbar::localization {

// Puts a separator before a digit when the digits left fill whole groups. With groups of 3 then 2,
// 1234567 becomes "12,34,567": the breaks fall at 5 and 3 digits remaining.
std::string format_count(uint64_t n) {
    const NumberFormat& format = number_format(current_language());
    const std::string ascii = std::to_string(n);
    const std::size_t length = ascii.size();
    std::string out;
    out.reserve(length + length / 3);
    const std::size_t first = format.groups[0];
    // Used as a divisor below, so it must not be zero.
    const std::size_t further = format.groups[1];
    for (std::size_t k = 0; k < length; ++k) {
        const std::size_t remaining = length - k;
        // Numbers with fewer than min_group digits stay ungrouped.
        if (k > 0 && length >= format.min_group && remaining >= first && (remaining - first) % further == 0) {
            out += format.group;
        }
        out += format.digits[static_cast<std::size_t>(ascii[k] - '0')];
    }
    return out;
}

std::string localize_number_text(std::string_view text) {
    const NumberFormat& format = number_format(current_language());
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '.') {
            out += format.decimal;
        } else if (c >= '0' && c <= '9') {
            // A digit may take several bytes in the output, so it is appended as a string.
            out += format.digits[static_cast<std::size_t>(c - '0')];
        } else {
            // Anything else is the compact suffix, which stays Latin.
            text_helpers::next_char(text, pos);
            out += 'k';
            continue;
        }
        ++pos;
    }
    return out;
}

// to_string yields digits alone, so neither the decimal sign nor the suffix comes into play.
std::string format_digits(uint64_t n) { return localize_number_text(std::to_string(n)); }

}  // namespace quenbar::localization
