#pragma once
// The tool catalogue: per tool grid the tools it knows, its category tools, its
// featured tools and its categories in section order. Parsed once by the tool grid.

#include <string_view>

namespace quenbar::tool_grid {

std::string_view tool_catalog_text();

}  // namespace quenbar::tool_grid
