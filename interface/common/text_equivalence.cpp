/*
 * Compares and hashes UTF-8 texts by their NFC form, so a composed and a decomposed accent count
 * as the same. Both functions rely on canonical(), which returns the text unchanged when ICU
 * reports a failure.
 */
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "record_support.h"

namespace quenbar::records {
namespace {

bool is_ascii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// ASCII is already in canonical form, which keeps the common case off ICU.
std::string canonical(const std::string& text) {
    if (is_ascii(text)) return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    if (nfc->isNormalized(source, status) && U_SUCCESS(status)) return text;
    // ICU functions do nothing when handed a failed status, so it is cleared before normalising.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normal = nfc->normalize(source, status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

}  // namespace

bool text_equal(const std::string& a, const std::string& b) {
    if (a == b) return true;
    // One ASCII side is not enough to decide: the Kelvin sign U+212A normalises to a plain K.
    if (is_ascii(a) && is_ascii(b)) return false;
    return canonical(a) == canonical(b);
}

void feed_text(Hasher& hasher, const std::string& text) {
    const std::string normal = canonical(text);
    // The length is that of the normalised text: "e\xCC\x81" feeds 2, not 3.
    hasher.word(normal.size());
    hasher.bytes(normal.data(), normal.size());
}

}  // namespace quenbar::records
