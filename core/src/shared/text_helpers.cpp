/*
 * Decodes, encodes, trims and counts UTF-8 text. The walks by character all go through one decoder
 * that moves a byte offset forward, so trimming, counting and cutting agree on what a character
 * is, malformed bytes included. The trimming functions return views into the caller's text, which
 * must outlive them; the other text results are new strings.
 */
#include "shared/text_helpers.h"

#include <unicode/uchar.h>

namespace quenbar::text_helpers {

// `pos` must be below text.size(), since the lead byte is read unchecked. The lead gives the
// length and the top bits, and each continuation byte adds six more: E2 82 AC goes 0x2, 0x82,
// 0x20AC.
char32_t next_char(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead of F8 and above.
        ++pos;
        return 0xFFFD;
    }
    // Must come before the loop, which reads up to pos + length - 1. A text ending in E2 82
    // therefore yields U+FFFD twice.
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    // `minimum` refuses overlong forms: C0 AF would decode to 0x2F, below 0x80. Surrogates and
    // values above 0x10FFFF are no scalar values either.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return c;
}

// The value is not checked, so callers must pass a scalar value: a surrogate would come out as
// three bytes that next_char() reads as malformed.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_white_space(char32_t c) {
    // ASCII is settled without ICU: space and 0x09 to 0x0D.
    if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string_view trim_white_space_end(std::string_view text) {
    // Walk forward so that multi-byte characters are read whole.
    std::size_t end = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = next_char(text, pos);
        // `end` moves only past visible characters, so inner spaces stay: "a b  " ends at 3, and a
        // blank text at 0.
        if (!is_white_space(c)) end = pos;
    }
    return text.substr(0, end);
}

std::string_view trim_white_space_start(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // Decode on a copy, so that `start` stays in front of the first character that is kept.
        std::size_t next = start;
        if (!is_white_space(next_char(text, next))) break;
        start = next;
    }
    return text.substr(start);
}

std::string_view trim_white_space(std::string_view text) {
    return trim_white_space_end(trim_white_space_start(text));
}

// Characters from U+10000 up take a surrogate pair, so "a" followed by U+1F600 counts 3.
uint32_t utf16_length(std::string_view text) {
    uint32_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) units += next_char(text, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::string normalize_newlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t cr = text.find('\r', pos);
        if (cr == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, cr - pos));
        out += '\n';
        pos = cr + 1;
        // Swallows the LF of a CR LF pair, so "a\r\nb\rc" becomes "a\nb\nc". The size test covers
        // a CR at the very end.
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return out;
}

std::size_t scalar_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) next_char(text, pos);
    return count;
}

std::string first_scalars(std::string_view text, std::size_t limit) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < limit && pos < text.size(); ++n) next_char(text, pos);
    return std::string(text.substr(0, pos));
}

uint64_t space_separated_words(std::string_view text) {
    uint64_t words = 0;
    bool in_word = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const bool space = is_white_space(next_char(text, pos));
        // A word is counted at its first character, so leading, trailing and repeated spaces add
        // nothing: "  a  b " gives 2.
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

}  // namespace quenbar::text_helpers
