/*
 * Lists a book's chapters for the dock, each joined with the scene card linked to it, and filters
 * them by a search text. The query reads all chapters in book order, and the filtering then
 * happens in memory on lowercased text. Point of view, place and story date are joined into one
 * line of details for each chapter left.
 */
#include "planning/outline_dock.h"

#include <optional>

#include "store/queries.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::outline {
namespace {

// The fields stand in the order of the SELECT below, because the row is filled by position.
struct DockRow {
    std::string id;
    int64_t number = 0;
    std::string title;
    std::optional<std::string> summary;
    std::optional<std::string> pov;
    std::optional<std::string> location;
    std::optional<std::string> story_date;
};

// The needle must already be in lower case, as only the text is folded here. An absent text never
// matches.
bool contains(const std::optional<std::string>& text, const std::string& needle) {
    return text && text::to_lower(*text).find(needle) != std::string::npos;
}

}  // namespace

std::string no_match_text() { return "No chapters match."; }

DockOutline scene_list(store::Library& library, const std::string& book_id, const std::string& query) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::project_summary(connection, book_id);
    const std::string needle = text::to_lower(text_helpers::trim_white_space(query));
    // The LEFT JOIN keeps chapters without a card, with empty scene details. The summary is the
    // chapter's own, not the card's, and stored positions start at 0, so 1 is added for display.
    const auto rows = store::collect_rows(
        connection,
        "SELECT c.id,c.position+1,c.title,c.summary,o.pov_character,o.location,o.story_date FROM chapter c "
        "LEFT JOIN outline_card o ON o.chapter_id=c.id WHERE c.project_id=?1 ORDER BY c.position",
        {book_id}, [](const store::Row& row) {
            return DockRow{row.text(0),          row.integer(1),       row.text(2),         row.optional_text(3),
                           row.optional_text(4), row.optional_text(5), row.optional_text(6)};
        });
    DockOutline dock;
    for (const auto& row : rows) {
        // A blank query leaves an empty needle and lets every chapter through. Place and story
        // date are shown but not searched.
        if (!needle.empty() && !contains(row.title, needle) && !contains(row.summary, needle) &&
            !contains(row.pov, needle))
            continue;
        std::string meta;
        for (const auto& part : {row.pov, row.location, row.story_date}) {
            // Blank parts are skipped along with their separator: "Mara", no place and "Day 3"
            // give "Mara · Day 3".
            if (!part || text_helpers::trim_white_space(*part).empty()) continue;
            if (!meta.empty()) meta += " · ";
            meta += *part;
        }
        dock.rows.push_back(DockChapter{.chapterId = row.id,
                                        .number = std::to_string(row.number),
                                        .title = row.title,
                                        .synopsis = row.summary,
                                        .meta = meta.empty() ? std::nullopt : std::optional(meta)});
    }
    if (dock.rows.empty()) dock.empty = no_match_text();
    return dock;
}

}  // namespace quenbar::outline
