/*
 * Handles UTF-8 with ICU: the macros walk the bytes in place for counting and checking, while
 * repair and lower-casing go through a UTF-16 UnicodeString and back.
 */
#include "shared/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace quenbar::text {

std::string first_chars(std::string_view text, std::size_t n) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    for (std::size_t count = 0; count < n && offset < length; ++count) {
        UChar32 c;
        // Moves `offset` past the character; `c` is not looked at, so an ill-formed sequence
        // counts as a character too.
        U8_NEXT(bytes, offset, length, c);
    }
    return std::string(text.substr(0, static_cast<std::size_t>(offset)));
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string repair_utf8(std::string_view bytes) {
    // Valid text skips the UTF-16 round trip.
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
        .toUTF8String(out);
    return out;
}

// The root locale keeps "I" from becoming a dotless i under a Turkish default. Byte lengths can
// change: U+0130 grows from two bytes to three.
std::string to_lower(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

}  // namespace quenbar::text
