/*
 * Builds the pattern in one pass over the UTF-8 bytes, testing for quotes before the escape rule
 * so that they become classes instead of escaped characters.
 */
#include "shared/literal_pattern.h"

namespace quenbar::literal_pattern {
namespace {

constexpr std::string_view single_quotes = "['\u2018\u2019]";
constexpr std::string_view double_quotes = "[\"\u201C\u201D]";

bool starts_with(std::string_view text, std::size_t pos, std::string_view what) {
    // substr shortens near the end of the text, so a cut-off sequence simply compares unequal.
    return text.substr(pos, what.size()) == what;
}

}  // namespace

std::string of(std::string_view text) {
    std::string pattern;
    pattern.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (c == '\'') {
            pattern += single_quotes;
            ++pos;
        } else if (c == '"') {
            pattern += double_quotes;
            ++pos;
        } else if (starts_with(text, pos, "\u2018") || starts_with(text, pos, "\u2019")) {
            pattern += single_quotes;
            pos += 3;
        } else if (starts_with(text, pos, "\u201C") || starts_with(text, pos, "\u201D")) {
            pattern += double_quotes;
            pos += 3;
        } else {
            // Bytes from 0x80 up are parts of multi-byte characters and pass through one per
            // round, since a backslash among them would break the sequence. For example, a.b?
            // becomes a\.b\?.
            const auto byte = static_cast<unsigned char>(c);
            const bool plain =
                byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!plain) pattern += '\\';
            pattern += c;
            ++pos;
        }
    }
    return pattern;
}

}  // namespace quenbar::literal_pattern
