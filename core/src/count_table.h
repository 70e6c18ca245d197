#pragma once
// The one constructor of every count table, so all of them show, copy and export alike.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::count_table {

// Label and numeric flag of each column, left to right.
using ColumnShape = std::pair<std::string, bool>;

// Builds the table and its two text forms; never fails.
CountTable new_table(const std::string& title, const std::string& subtitle, std::string summary,
                     const std::vector<ColumnShape>& columns, std::vector<std::vector<std::string>> rows,
                     std::optional<std::string> empty);

}  // namespace quenbar::count_table
