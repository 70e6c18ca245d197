/*
 * Turns selected rows into outline cards and appends a card when a chapter is created.
 */
#include "outline.h"

#include <nlohmann/json.hpp>

#include "store/ids.h"

namespace quenbar::outline {
namespace {

// A bad tags value is tolerated: the card still opens, just without tags.
std::vector<std::string> parse_tags(const std::string& text) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // array and so yields no tags.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return {};
    std::vector<std::string> tags;
    for (const auto& tag : json) {
        // One element that is not a string drops the whole list.
        if (!tag.is_string()) return {};
        tags.push_back(tag.get<std::string>());
    }
    return tags;
}

}  // namespace

OutlineCard card_row(const store::Row& row) {
    const std::string tags = row.text(5);
    // The indexes follow the order of `card_columns`; change both together.
    return OutlineCard{
        .id = row.text(0),
        .title = row.text(1),
        .summary = row.optional_text(2),
        .povCharacter = row.optional_text(3),
        .location = row.optional_text(4),
        .tags = parse_tags(tags),
        .storyDate = row.optional_text(6),
        .position = row.u32(7),
        .chapterId = row.optional_text(8),
    };
}

void insert_card_for_chapter(store::Connection& connection, const std::string& book_id, const std::string& chapter_id,
                             const std::string& title) {
    // The aggregate yields one row even for a book without cards, where MAX is NULL and COALESCE
    // gives position 0. After positions 0 to 4 the new card gets 5.
    store::execute(connection,
                   "INSERT INTO outline_card(id,project_id,chapter_id,title,position) "
                   "SELECT ?1,?2,?3,?4,COALESCE(MAX(position)+1,0) FROM outline_card WHERE project_id=?2",
                   {store::new_id(), book_id, chapter_id, title});
}

}  // namespace quenbar::outline
