#pragma once
// The white space editorial texts are trimmed, anchored and collapsed by. It is not
// Unicode's White_Space: U+FEFF counts and U+0085 does not, as pasted client
// manuscripts carry stray byte-order marks but no real NEL line ends.

#include <string>
#include <string_view>

namespace quenbar::editorial::spacing {

bool is_space(char32_t c);
std::string_view trim(std::string_view text);
// Runs of white space become one space; none at either end.
std::string collapse(std::string_view text);
// Unicode normalisation form C.
std::string nfc(std::string_view text);

}  // namespace quenbar::editorial::spacing
