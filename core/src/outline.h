#pragma once
// Outline cards: the planning card of each chapter.

#include <string>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::outline {

// The columns, in this order, that every query of outline cards selects for `card_row`.
inline constexpr const char* card_columns =
    "id,title,summary,pov_character,location,tags,story_date,position,chapter_id";

// One card from a row of `card_columns`. Tags that are not a JSON array of strings
// read as none; any other column of the wrong kind fails the read.
OutlineCard card_row(const store::Row& row);

// Gives a new chapter its card after the book's last one, inside the caller's transaction.
void insert_card_for_chapter(store::Connection& connection, const std::string& book_id, const std::string& chapter_id,
                             const std::string& title);

}  // namespace quenbar::outline
