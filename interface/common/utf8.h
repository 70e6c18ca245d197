#pragma once
// UTF-8 checking with the position and length of the first bad sequence, and
// repair that puts U+FFFD in place of each bad sequence.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quenbar::wire {

struct Utf8Problem {
    size_t index;   // first byte of the bad sequence
    size_t length;  // bytes that form no character; 0 when the text ends inside one
};

inline std::optional<Utf8Problem> first_utf8_problem(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        const uint8_t first = bytes[i];
        if (first < 0x80) {
            ++i;
            continue;
        }
        const size_t start = i;
        auto continuation = [&](size_t offset, uint8_t low, uint8_t high) -> int {
            if (start + offset >= count) return 0;  // ends inside the character
            const uint8_t b = bytes[start + offset];
            return (b >= low && b <= high) ? 1 : -1;
        };
        size_t width;
        uint8_t low = 0x80, high = 0xBF;
        if (first >= 0xC2 && first <= 0xDF) {
            width = 2;
        } else if (first >= 0xE0 && first <= 0xEF) {
            width = 3;
            if (first == 0xE0) low = 0xA0;
            if (first == 0xED) high = 0x9F;
        } else if (first >= 0xF0 && first <= 0xF4) {
            width = 4;
            if (first == 0xF0) low = 0x90;
            if (first == 0xF4) high = 0x8F;
        } else {
            return Utf8Problem{start, 1};
        }
        for (size_t k = 1; k < width; ++k) {
            const int state = k == 1 ? continuation(k, low, high) : continuation(k, 0x80, 0xBF);
            if (state == 0) return Utf8Problem{start, 0};
            if (state < 0) return Utf8Problem{start, k};
        }
        i = start + width;
    }
    return std::nullopt;
}

inline std::string repair_utf8(const uint8_t* bytes, size_t count) {
    std::string out;
    out.reserve(count);
    size_t i = 0;
    while (i < count) {
        const auto problem = first_utf8_problem(bytes + i, count - i);
        if (!problem) {
            out.append(reinterpret_cast<const char*>(bytes + i), count - i);
            break;
        }
        out.append(reinterpret_cast<const char*>(bytes + i), problem->index);
        out += "\xEF\xBF\xBD";
        if (problem->length == 0) break;
        i += problem->index + problem->length;
    }
    return out;
}

}  // namespace quenbar::wire
