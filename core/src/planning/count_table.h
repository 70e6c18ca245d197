#pragma once
// The one constructor of every count table, so all of them show, copy and export alike.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::count_table {

// Label and numeric flag of each column, left to right.
using ColumnShape = std::pair<std::string, bool>;

// The numbers of a system text in the interface's digits and decimal sign; quoted words stay as written.
std::string shown_figures(std::string_view text);

// Builds the table and its two text forms; never fails. The copy and the CSV keep the cells as
// given; the shown cells and summary write their figures in the interface's digits.
CountTable new_table(const std::string& title, const std::string& subtitle, std::string summary,
                     const std::vector<ColumnShape>& columns, std::vector<std::vector<std::string>> rows,
                     std::optional<std::string> empty);

}  // namespace quenbar::count_table
