/*
 * Reads outline cards from the database and adds new ones, for the other planning code to build
 * on. Both card queries select the same nine columns, and card_row picks them out by number, so
 * the column order and those numbers must change together. Inserting leaves the transaction to the
 * caller. The chapter reordering at the end touches no database and works on id lists alone.
 */
#include "planning/outline.h"

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "store/ids.h"
#include "store/queries.h"

namespace quenbar::outline {
namespace {

// A bad tags value is tolerated: the card still opens, just without tags.
std::vector<std::string> parse_tags(const std::string& text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    // Text that doesn't parse gives a discarded value instead of an exception, and that is no
    // array either, so both cases end here.
    if (!json.is_array()) return {};
    std::vector<std::string> tags;
    for (const auto& tag : json) {
        // One wrong element drops the whole list: ["war",3] reads as no tags, not as one.
        if (!tag.is_string()) return {};
        tags.push_back(tag.get<std::string>());
    }
    return tags;
}

}  // namespace

OutlineCard card_row(const store::Row& row) {
    const std::string tags = row.text(5);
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

OutlineCard load_card(store::Connection& connection, const std::string& card_id) {
    auto card = store::read_one(connection,
                                store::Cached{"SELECT id,title,summary,pov_character,location,tags,story_date,position,"
                                              "chapter_id FROM outline_card WHERE id=?1"},
                                {card_id}, card_row);
    if (!card) throw CoreError::not_found(card_gone);
    return std::move(*card);
}

std::vector<OutlineCard> list_cards(store::Connection& connection, const std::string& book_id) {
    // Called only for its failure: for a missing book the query below would return an empty list,
    // just as for a book without cards.
    store::project_summary(connection, book_id);
    return store::collect_rows(connection,
                               store::Cached{"SELECT id,title,summary,pov_character,location,tags,story_date,position,"
                                             "chapter_id FROM outline_card WHERE project_id=?1 ORDER BY position,id"},
                               {book_id}, card_row);
}

std::string insert_card(store::Connection& connection, const std::string& book_id,
                        const std::optional<std::string>& chapter_id, const std::string& title) {
    std::string id = store::new_id();
    // MAX without GROUP BY yields one row even when no card matches, so the first card is inserted
    // too, at position 0. With positions 0, 1 and 4 the new card gets 5; gaps are not filled.
    store::execute(connection,
                   store::Cached{"INSERT INTO outline_card(id,project_id,chapter_id,title,position) "
                                 "SELECT ?1,?2,?3,?4,COALESCE(MAX(position)+1,0) FROM outline_card WHERE project_id=?2"},
                   {id, book_id, chapter_id, title});
    return id;
}

void insert_card_for_chapter(store::Connection& connection, const std::string& book_id, const std::string& chapter_id,
                             const std::string& title) {
    insert_card(connection, book_id, chapter_id, title);
}

std::string tags_json(const std::vector<std::string>& tags) {
    return nlohmann::json(tags).dump();
}

std::vector<std::string> chapter_order_after_move(const std::vector<std::string>& chapters,
                                                  const std::vector<std::string>& linked_in_card_order) {
    const std::unordered_set<std::string> linked(linked_in_card_order.begin(), linked_in_card_order.end());
    std::vector<std::string> order;
    order.reserve(chapters.size());
    size_t next = 0;
    for (const auto& chapter : chapters) {
        // Chapters A B C D with linked cards in the order D, B give A D C B: B's slot takes D and
        // D's slot takes B. The bound keeps the index in range should a linked chapter be listed
        // twice.
        if (linked.contains(chapter) && next < linked_in_card_order.size())
            order.push_back(linked_in_card_order[next++]);
        else
            order.push_back(chapter);
    }
    return order;
}

}  // namespace quenbar::outline
