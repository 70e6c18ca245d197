/*
 * Builds two tables about a whole book and writes a finished table's CSV text to a file. Each
 * builder reads what it needs from the library inside a short locked block, then does its
 * counting, sorting and wording on the copies without the lock. The cells and the summary go
 * through new_table(), which makes the CSV and the copy text, and only then does shown_table()
 * translate the title, subtitle and column labels. That order keeps the exported labels in
 * English.
 */
#include "planning/count_table_books.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "bible/bible.h"
#include "planning/count_table.h"
#include "text/editor_text.h"
#include "store/output_file.h"
#include "store/output_path.h"
#include "localization/localization.h"
#include "bible/mentions.h"
#include "shared/text.h"

namespace quenbar::count_table {
namespace {

// Shortest decimal form of a ratio already rounded to hundredths: 1, 1.25, 0.5.
std::string shortest(double value) {
    // Called without a precision, to_chars writes the fewest digits that read back as the same
    // value, so 1.25 has no trailing zeros. The longer to_string form is only a fallback for a
    // failed conversion.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// A row together with its sort keys: the total as a number, since the cells hold text, and the
// lowered name for ties.
struct ScreenRow {
    std::vector<std::string> cells;
    uint32_t mentions = 0;
    std::string lowered;
};

// The CSV keeps the English column labels, as the analysis tables do; the shown ones follow the interface.
CountTable shown_table(CountTable table) {
    table.title = localization::text(table.title);
    table.subtitle = localization::text(table.subtitle);
    for (auto& column : table.columns) column.label = localization::text(column.label);
    return table;
}

}  // namespace

// Makes a row for each entry of the appearance map, including those with no mentions, which the
// summary counts separately.
CountTable character_screen_time(store::Library& library, const std::string& book_id,
                                 const std::optional<LiveChapter>& live) {
    HeatMap map;
    {
        auto lock = library.lock();
        map = mentions::character_appearances(lock.connection(), book_id, live, 2);
    }
    const size_t chapters = map.chapters.size();
    std::vector<ScreenRow> rows;
    for (const auto& row : map.rows) {
        ScreenRow out{.lowered = text::to_lower(row.name)};
        uint32_t seen = 0;
        std::optional<size_t> first;
        // A row's cells line up with the map's chapters, so the index of the first cell with a
        // count also finds the chapter title.
        for (size_t i = 0; i < row.cells.size(); ++i) {
            out.mentions += row.cells[i].count;
            if (row.cells[i].count == 0) continue;
            ++seen;
            if (!first) first = i;
        }
        // Written as number, dot, space and title, the form new_table() recognises: it then puts
        // only the leading number into the interface's digits and leaves figures within the title
        // alone.
        const std::string first_seen =
            first ? std::to_string(*first + 1) + ". " + map.chapters[*first].title : localization::text("never");
        out.cells = {row.name, localization::text("character"), std::to_string(out.mentions),
                     localization::format("{seen} of {total}",
                                          {{"seen", std::to_string(seen)}, {"total", std::to_string(chapters)}}),
                     first_seen};
        rows.push_back(std::move(out));
    }
    // Most mentioned first, with ties in order of the lowered name: 9 mentions stand before 4, and
    // two entries with 4 each are sorted by name. Entries equal in both keep the map's order.
    std::stable_sort(rows.begin(), rows.end(), [](const ScreenRow& a, const ScreenRow& b) {
        return a.mentions != b.mentions ? a.mentions > b.mentions : a.lowered < b.lowered;
    });
    const auto never = static_cast<size_t>(
        std::count_if(rows.begin(), rows.end(), [](const ScreenRow& row) { return row.mentions == 0; }));
    std::string summary;
    // The empty case has to be tested first, because without rows the count of unmentioned entries
    // is also 0 and the next branch would claim that every entry appears.
    if (rows.empty()) summary = localization::text("No story bible entries to count.");
    else if (never == 0) summary = localization::text("Every story-bible entry appears at least once.");
    else if (never == 1) summary = localization::text("1 story-bible entry is never mentioned in the manuscript.");
    else
        summary = localization::format("{count} story-bible entries are never mentioned in the manuscript.",
                                       {{"count", std::to_string(never)}});
    std::vector<std::vector<std::string>> cells;
    // The cells are moved out, so the rows must not be read for their text after this point.
    for (auto& row : rows) cells.push_back(std::move(row.cells));
    std::optional<std::string> empty;
    if (chapters == 0) empty = localization::text("Add chapters to track character screen time.");
    return shown_table(new_table(QB_TEXT("Character Screen Time"),
                                 QB_TEXT("Which characters appear in which chapters and how much space they occupy"),
                                 std::move(summary),
                                 {{QB_TEXT("Name"), false},
                                  {QB_TEXT("Kind"), false},
                                  {QB_TEXT("Mentions"), true},
                                  {QB_TEXT("Appears in"), false},
                                  {QB_TEXT("First seen"), false}},
                                 std::move(cells), std::move(empty)));
}

// Compares each chapter's word count with the book's median, which one very long chapter shifts
// far less than it would an average. Rows stay in chapter order.
CountTable chapter_length_balancer(store::Library& library, const std::string& book_id,
                                   const std::optional<LiveChapter>& live) {
    std::vector<bible::ChapterText> chapters;
    {
        auto lock = library.lock();
        chapters = bible::load_chapter_html(lock.connection(), book_id, live);
    }
    std::vector<uint64_t> words;
    for (const auto& chapter : chapters) {
        uint64_t count = 0;
        for (const auto& paragraph : chapter.paragraphs) count += editor_text::count_text_words(paragraph);
        words.push_back(count);
    }
    uint64_t median = 0;
    if (!words.empty()) {
        // Sorts a copy, because the counts must stay in chapter order to match the titles by index
        // below. For 100, 200, 300 and 400 words, index 2 gives a median of 300.
        std::vector<uint64_t> sorted = words;
        std::sort(sorted.begin(), sorted.end());
        // The upper middle for an even count, never an average.
        median = sorted[sorted.size() / 2];
    }
    std::vector<std::vector<std::string>> rows;
    size_t outliers = 0;
    for (size_t i = 0; i < chapters.size(); ++i) {
        // A median of 0 would mean dividing by zero, so each ratio becomes 1 and no chapter is
        // marked. With a median of 2000, 3300 words give 1.65 and are much longer, and 900 give
        // 0.45 and are much shorter. Exactly 1.6 and exactly 0.5 get no note.
        const double ratio = median == 0 ? 1.0 : static_cast<double>(words[i]) / static_cast<double>(median);
        std::string note;
        if (ratio > 1.6) note = localization::text("much longer");
        else if (ratio < 0.5) note = localization::text("much shorter");
        if (!note.empty()) ++outliers;
        // Rounding is for display only and comes after the note is chosen: 3209 words against 2000
        // give 1.6045, which is marked although the cell shows 1.6.
        const double rounded = std::round(ratio * 100) / 100;
        rows.push_back({std::to_string(i + 1) + ". " + chapters[i].title, std::to_string(words[i]),
                        shortest(rounded) + "×", note});
    }
    std::string summary;
    if (median == 0) {
        summary = localization::text("No chapters to measure yet.");
    } else {
        const std::string outside =
            outliers == 0   ? localization::text("Nothing is far off it.")
            : outliers == 1 ? localization::text("1 chapter is well outside it.")
                            : localization::format("{count} chapters are well outside it.",
                                                   {{"count", std::to_string(outliers)}});
        // Two sentences, each translated whole.
        summary = localization::format("Median chapter is {count} words.",
                                       {{"count", localization::format_count(median)}}) +
                  " " + outside;
    }
    std::optional<std::string> empty;
    // A single chapter is its own median, so there is nothing to compare. The row is still passed
    // on beside this message.
    if (chapters.size() < 2) empty = localization::text("Need at least 2 chapters to balance lengths.");
    return shown_table(new_table(QB_TEXT("Chapter Length Balancer"),
                                 QB_TEXT("Which chapters are far longer or shorter than the rest."), std::move(summary),
                                 {{QB_TEXT("Chapter"), false}, {QB_TEXT("Words"), true}, {QB_TEXT("vs median"), true}, {"", false}},
                                 std::move(rows), std::move(empty)));
}

void write_csv(store::Library& library, const CountTable& table, const std::string& path) {
    {
        // The path is checked before anything is written, and the block ends the library lock
        // ahead of the file write.
        auto lock = library.lock();
        export_::check_output_beside_library(lock.connection(), path);
    }
    // File writes take their own lock, never under the library's.
    export_::write_output_file(path, table.csv);
}

}  // namespace quenbar::count_table
