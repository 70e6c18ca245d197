#pragma once
// Inflating the zlib streams (RFC 1950) in which the dictionaries are stored.

#include <string>
#include <string_view>

namespace quenbar::localization {

// Throws std::runtime_error for a stream that is damaged or cut short.
std::string inflate_zlib(std::string_view packed);

}  // namespace quenbar::localization
