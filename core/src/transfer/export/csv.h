#pragma once
// CSV text of a header and rows, shared by every table the writer can save as CSV.
// Cells that a spreadsheet would run as a formula are guarded with an apostrophe.

#include <string>
#include <vector>

namespace quenbar::export_ {

// One line: fields guarded, quoted where needed and joined by commas.
std::string csv_record(const std::vector<std::string>& fields);

// The header line and one line per row, joined by CR LF, none after the last.
std::string csv_line(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

}  // namespace quenbar::export_
