#pragma once
// The chapter matrix's column set: the JSON kept on the book row, read forgivingly
// and written back compact with its keys in byte order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/connection.h"

namespace quenbar::matrix {

struct Column {
    std::string id;
    std::string label;
};

// The 12 built-in columns in their default order.
const std::vector<Column>& built_in_columns();
bool is_built_in(std::string_view id);

// Text that is missing, unreadable or not an object reads as the empty object.
nlohmann::json parse_object(const std::optional<std::string>& text);
// Compact, keys in ascending byte order.
std::string compact_json(const nlohmann::json& value);
// The string elements of `key` when it is an array; none otherwise.
std::vector<std::string> string_elements(const nlohmann::json& set, const char* key);

// An element of "custom" counts only with a string id and a string label.
std::optional<Column> read_custom_column(const nlohmann::json& element);
std::vector<Column> custom_columns(const nlohmann::json& set);
// Every column once: the stored order first, then the rest in default order.
std::vector<Column> ordered_columns(const nlohmann::json& set);
// The custom ids in the order the writer sees them; every row's custom values follow it.
std::vector<std::string> ordered_custom_ids(const nlohmann::json& set);

// The id a new column of this name gets before "c_" and any "-n" suffix.
std::string column_slug(std::string_view name);

// Checks the book, then reads its set.
nlohmann::json load_columns(store::Connection& connection, const std::string& book);
void store_columns(store::Connection& connection, const std::string& book, const nlohmann::json& set);

}  // namespace quenbar::matrix
