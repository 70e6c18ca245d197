#pragma once
// The fixed texts of the series screens.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

namespace quenbar::series {

EmptySeries empty_series();
std::string genre_line(const std::string& genre);
std::string no_books_text();
// Missing texts are written as null so the continuity input keeps every key.
nlohmann::json optional_json_text(const std::optional<std::string>& text);

}  // namespace quenbar::series
