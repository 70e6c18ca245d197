#pragma once
// Short word counts such as "12.3k", in the interface language's digits.

#include <cstdint>
#include <string>

namespace quenbar::localization {

std::string compact_count(uint64_t count);

}  // namespace quenbar::localization
