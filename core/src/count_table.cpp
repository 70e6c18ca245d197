/*
 * Builds a count table and derives its CSV and tab-separated text from the same labels and rows,
 * so the copies agree with what is shown. The CSV leaves out the summary, while the plain text
 * opens with it and a blank line.
 */
#include "count_table.h"

#include "export/csv.h"

namespace quenbar::count_table {
namespace {

std::string join(const std::vector<std::string>& cells, char separator) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += separator;
        line += cells[i];
    }
    return line;
}

}  // namespace

CountTable new_table(const std::string& title, const std::string& subtitle, std::string summary,
                     const std::vector<ColumnShape>& columns, std::vector<std::vector<std::string>> rows,
                     std::optional<std::string> empty) {
    CountTable table;
    table.title = title;
    table.subtitle = subtitle;
    std::vector<std::string> labels;
    for (const auto& [label, numeric] : columns) {
        table.columns.push_back(CountColumn{.label = label, .numeric = numeric});
        labels.push_back(label);
    }
    table.csv = export_::csv_line(labels, rows);

    // Plain text for the pasteboard: cells as they are, tab-separated.
    table.text = summary + "\n\n" + join(labels, '\t');
    for (const auto& row : rows) table.text += "\n" + join(row, '\t');

    // Moved only now, because both text forms above still read the summary and the rows.
    table.summary = std::move(summary);
    table.rows = std::move(rows);
    table.empty = std::move(empty);
    return table;
}

}  // namespace quenbar::count_table
