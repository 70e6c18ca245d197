#pragma once
// Where a book was left: its stage, its open chapter and whether the chapter list
// was folded, kept per book in the settings so deleting the book removes them.

#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

BookViewState book_view_state(Library& library, const std::string& book_id);
void set_open_chapter(Library& library, const std::string& book_id, const std::optional<std::string>& chapter_id);
void set_chapters_folded(Library& library, const std::string& book_id, bool folded);
// The stored stage, else the one the book's phase suggests.
Stage project_stage(Library& library, const std::string& book_id);
void set_stage(Library& library, const std::string& book_id, Stage stage);

}  // namespace quenbar::store
