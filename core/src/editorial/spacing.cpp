/*
 * Reads UTF-8 text one code point at a time to trim or collapse its white space, and normalises it
 * through ICU. Trimming and collapsing both ask is_space what counts as white space and keep the
 * bytes of other characters unchanged. Normalising hands the text back as it came when ICU reports
 * an error.
 */
#include "editorial/spacing.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "shared/text_helpers.h"

namespace quenbar::editorial::spacing {

bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The result is a view into the caller's buffer and must not outlive it. Text of white space alone
// gives an empty view.
std::string_view trim(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!is_space(text_helpers::next_char(text, next))) break;
        start = next;
    }
    std::size_t end = start;
    for (std::size_t pos = start; pos < text.size();) {
        if (!is_space(text_helpers::next_char(text, pos))) end = pos;
    }
    return text.substr(start, end - start);
}

std::string collapse(std::string_view text) {
    std::string out;
    bool pending = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = text_helpers::next_char(text, pos);
        if (is_space(c)) {
            // A run is only noted here and written once a further character follows, so "  a  b "
            // gives "a b".
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out.append(text.substr(start, pos - start));
    }
    return out;
}

std::string nfc(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) return std::string(text);
    // The status is reset because ICU functions do nothing when handed one that already holds a
    // failure.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normal = normalizer->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    normal.toUTF8String(out);
    return out;
}

}  // namespace quenbar::editorial::spacing
