#pragma once
// The outline board's operations on a book's scene cards: adding, deleting,
// changing one field, moving a card (the linked chapters follow), and the board.

#include <cstdint>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::outline {

OutlineCard add_card(store::Library& library, const std::string& book_id);
void delete_card(store::Library& library, const std::string& card_id);
OutlineCard edit_card(store::Library& library, const std::string& card_id, const CardEdit& edit);
// A position at or past the end puts the card last.
void move_card(store::Library& library, const std::string& card_id, uint32_t position);
// A book id that names no book gives an empty board.
OutlineBoard outline_view(store::Library& library, const std::string& book_id);

}  // namespace quenbar::outline
