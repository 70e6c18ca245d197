#include "planning/count_table.h"

#include "transfer/export/csv.h"
#include "localization/localization.h"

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the number starting at pos: digits with inner decimal points.
size_t number_end(std::string_view text, size_t pos) {
    while (pos < text.size() &&
           (is_digit(text[pos]) || (text[pos] == '.' && pos + 1 < text.size() && is_digit(text[pos + 1]) && pos > 0 &&
                                    is_digit(text[pos - 1]))))
        ++pos;
    return pos;
}

// A row's first cell is its label (a chapter "3. Title", a name, a word): only a chapter's number is a figure.
std::string shown_label(const std::string& cell) {
    const size_t end = number_end(cell, 0);
    if (end == 0 || cell.compare(end, 2, ". ") != 0) return cell;
    return localization::localize_number_text(std::string_view(cell).substr(0, end)) + cell.substr(end);
}

// A figure cell ("12", "37%", "3 of 5") in full; in a list cell only the counts in brackets ("just (3)").
std::string shown_cell(const std::string& cell) {
    const size_t lead = number_end(cell, 0);
    if (lead > 0 && cell.compare(lead, 2, ". ") == 0) return shown_label(cell);
    if (lead > 0) return shown_figures(cell);
    std::string out;
    size_t pos = 0;
    while (pos < cell.size()) {
        const size_t end = cell[pos] == '(' ? number_end(cell, pos + 1) : pos;
        if (end > pos + 1 && end < cell.size() && cell[end] == ')') {
            out += '(' + localization::localize_number_text(std::string_view(cell).substr(pos + 1, end - pos - 1));
            pos = end;
        } else {
            out += cell[pos++];
        }
    }
    return out;
}

}  // namespace

std::string shown_figures(std::string_view text) {
    std::string out;
    bool quoted = false;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '"') quoted = !quoted;
        const size_t end = quoted ? pos : number_end(text, pos);
        if (end > pos) {
            out += localization::localize_number_text(text.substr(pos, end - pos));
            pos = end;
        } else {
            out += text[pos++];
        }
    }
    return out;
}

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

    table.summary = shown_figures(summary);
    for (auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) row[i] = i == 0 ? shown_label(row[i]) : shown_cell(row[i]);
    table.rows = std::move(rows);
    table.empty = std::move(empty);
    return table;
}

}  // namespace quenbar::count_table
