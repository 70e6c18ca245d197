#pragma once
// Outline cards: the planned scenes of a book, read and created the one way every
// outline operation shares.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::outline {

// The columns, in this order, that every query of outline cards selects for `card_row`.
inline constexpr const char* card_columns =
    "id,title,summary,pov_character,location,tags,story_date,position,chapter_id";

// One card from a row of `card_columns`. Tags that are not a JSON array of strings
// read as none; any other column of the wrong kind fails the read.
OutlineCard card_row(const store::Row& row);

inline constexpr const char* card_gone = "That scene isn't in the outline anymore.";

OutlineCard load_card(store::Connection& connection, const std::string& card_id);
// The book's cards by position, then id; a missing book fails.
std::vector<OutlineCard> list_cards(store::Connection& connection, const std::string& book_id);

// A new card after the book's last one, inside the caller's transaction; returns its id.
std::string insert_card(store::Connection& connection, const std::string& book_id,
                        const std::optional<std::string>& chapter_id, const std::string& title);
// Gives a new chapter its card after the book's last one, inside the caller's transaction.
void insert_card_for_chapter(store::Connection& connection, const std::string& book_id, const std::string& chapter_id,
                             const std::string& title);

// A compact JSON array of the texts, in order.
std::string tags_json(const std::vector<std::string>& tags);

// The chapters' new order after a card move: the chapters linked to cards take
// their slots in card order; the others keep theirs.
std::vector<std::string> chapter_order_after_move(const std::vector<std::string>& chapters,
                                                  const std::vector<std::string>& linked_in_card_order);

}  // namespace quenbar::outline
