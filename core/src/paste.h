#pragma once
// Pasted text: recognising the links in it.

#include <string_view>

namespace quenbar::paste {

// Whether the label, lower-cased, is a top-level domain name; the caller passes the
// last dot-separated label of a host.
bool is_top_level_domain(std::string_view label);

}  // namespace quenbar::paste
