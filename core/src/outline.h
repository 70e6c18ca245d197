#pragma once
// Outline cards: the planning card of each chapter.

#include <string>

#include "store/connection.h"

namespace quenbar::outline {

// Gives a new chapter its card after the book's last one, inside the caller's transaction.
void insert_card_for_chapter(store::Connection& connection, const std::string& book_id, const std::string& chapter_id,
                             const std::string& title);

}  // namespace quenbar::outline
