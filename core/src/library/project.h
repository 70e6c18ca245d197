#pragma once
// The genre list of the book form.

#include <string>
#include <vector>

namespace quenbar::project {

// Appends the trimmed genre unless it is empty or listed already apart from case.
std::vector<std::string> add_genre(std::vector<std::string> genres, const std::string& genre);

}  // namespace quenbar::project
