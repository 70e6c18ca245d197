/*
 * Writes the chapter matrix as CSV with the columns, order and thread filter of the screen. The
 * matrix is built and turned into text under the library lock, and the file is written after the
 * lock is released. Cells are looked up by column id, with custom values found by their position.
 */
#include "planning/matrix_export.h"

#include <algorithm>

#include "transfer/export/csv.h"
#include "store/output_file.h"
#include "store/output_path.h"

namespace quenbar::matrix {
namespace {

// Walks the book's threads rather than the row's ids, so the titles follow the thread order and
// are joined by "; ".
std::string thread_titles(const ChapterMatrix& matrix, const MatrixRow& row) {
    std::string joined;
    for (const auto& thread : matrix.threads) {
        if (std::find(row.threadIds.begin(), row.threadIds.end(), thread.id) == row.threadIds.end()) continue;
        if (!joined.empty()) joined += "; ";
        joined += thread.title;
    }
    return joined;
}

// row_index addresses both the rows and the word counts, which the builder fills in step.
std::string cell(const BuiltMatrix& built, size_t row_index, const std::string& column,
                 const std::vector<std::string>& custom_ids) {
    const MatrixRow& row = built.matrix.rows[row_index];
    if (column == "index") return row.number;
    if (column == "title") return row.title;
    // The stored count in plain digits: a spreadsheet reads it as a number in any locale.
    if (column == "words") return std::to_string(built.word_counts[row_index]);
    if (column == "status") return status_word(row.status);
    if (column == "pov") return row.pov;
    if (column == "location") return row.location;
    if (column == "storyDate") return row.storyDay;
    if (column == "synopsis") return row.synopsis;
    if (column == "notes") return row.notes;
    if (column == "threads") return thread_titles(built.matrix, row);
    if (column == "tension" || column == "characters") return "";
    const auto found = std::find(custom_ids.begin(), custom_ids.end(), column);
    const auto index = static_cast<size_t>(found - custom_ids.begin());
    // An id that is not a custom column, or a position past the row's values, gives an empty cell.
    return found != custom_ids.end() && index < row.custom.size() ? row.custom[index] : "";
}

// The custom ids in the order the rows hold their values: those of the menu.
std::vector<std::string> custom_ids(const ChapterMatrix& matrix) {
    // The menu also lists hidden columns, as the row values do. With customs a and b and a hidden,
    // b sits at index 1; counting visible columns would give 0 and pick the value of a.
    std::vector<std::string> ids;
    for (const auto& item : matrix.menu)
        if (item.custom) ids.push_back(item.id);
    return ids;
}

}  // namespace

std::string csv_text(const BuiltMatrix& built) {
    const ChapterMatrix& matrix = built.matrix;
    const std::vector<std::string> customs = custom_ids(matrix);
    std::vector<std::string> header;
    // Header and cells both walk matrix.columns, so they stay aligned and hidden columns are
    // absent from both.
    for (const auto& column : matrix.columns) header.push_back(column.label);
    std::vector<std::vector<std::string>> lines;
    lines.reserve(matrix.rows.size());
    for (size_t i = 0; i < matrix.rows.size(); ++i) {
        std::vector<std::string> line;
        line.reserve(matrix.columns.size());
        for (const auto& column : matrix.columns) line.push_back(cell(built, i, column.id, customs));
        lines.push_back(std::move(line));
    }
    return export_::csv_line(header, lines);
}

void export_csv(store::Library& library, const std::string& book, const std::optional<std::string>& thread_filter,
                const std::string& path) {
    // Declared outside the block so that the text outlives the lock.
    std::string text;
    {
        auto lock = library.lock();
        auto& connection = lock.connection();
        // The path is checked before the matrix is built, while the connection is at hand.
        export_::check_output_beside_library(connection, path);
        // The build runs several queries; one transaction around them lets all of them read the
        // same state of the book.
        store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
        text = csv_text(build_matrix(connection, book, thread_filter));
        transaction.commit();
    }
    // The library lock is released: other operations go on while the file is written.
    export_::write_output_file(path, text);
}

}  // namespace quenbar::matrix
