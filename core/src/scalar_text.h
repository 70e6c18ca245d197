#pragma once
// Prompt limits count Unicode scalar values, not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace quenbar::scalar_text {

inline bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline std::size_t count(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += continuation(c) ? 0 : 1;
    return n;
}

// The first `limit` scalar values of a UTF-8 text.
inline std::string first(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < limit && at < text.size(); ++n) {
        ++at;
        while (at < text.size() && continuation(text[at])) ++at;
    }
    return std::string(text.substr(0, at));
}

}  // namespace quenbar::scalar_text
