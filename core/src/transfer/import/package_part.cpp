/*
 * Reads package members as text and refuses, with archive::ReadFailure, those that are not
 * well-formed UTF-8, so callers can rely on the encoding.
 */
#include "transfer/import/package_part.h"

#include <algorithm>
#include <unicode/utf8.h>

namespace quenbar::import {

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int64_t length = static_cast<int64_t>(text.size());
    for (int64_t i = 0; i < length;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        // ICU's macro takes an int32 index, so long texts are walked in their own offsets.
        UChar32 c;
        int32_t step = 0;
        // At most four bytes are offered, the longest UTF-8 sequence. With two bytes left the
        // window is 2, so a sequence cut off at the end counts as invalid and nothing past the
        // text is read.
        const int32_t window = static_cast<int32_t>(std::min<int64_t>(4, length - i));
        U8_NEXT(bytes + i, step, window, c);
        if (c < 0) return false;
        i += step;
    }
    return true;
}

std::optional<std::string> read_package_part(archive::ZipReader& package, std::string_view name) {
    auto text = package.read(name);
    if (text && !is_valid_utf8(*text)) throw archive::ReadFailure("a package part is not UTF-8");
    return text;
}

std::string required_package_part(archive::ZipReader& package, std::string_view name) {
    auto text = read_package_part(package, name);
    if (!text) throw archive::ReadFailure("the package lacks a part");
    return std::move(*text);
}

}  // namespace quenbar::import
