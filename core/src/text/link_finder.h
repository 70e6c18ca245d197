#pragma once
// Finding web and e-mail addresses in plain text, with or without a scheme, in any
// script. The finder only says where an address stands; whether it becomes a link
// is the caller's rule.

#include <cstddef>
#include <string_view>
#include <vector>

namespace quenbar::link_finder {

struct Hit {
    std::size_t start = 0;  // bytes, end exclusive
    std::size_t end = 0;
    bool email = false;
    bool operator==(const Hit&) const = default;
};

std::vector<Hit> find(std::string_view text);

}  // namespace quenbar::link_finder
