#pragma once
// Chapter operations: add, move, delete, rename and read a chapter.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

// The title with its white space tidied; the default when nothing is left.
std::string title_or_default(const std::string& title, const std::string& default_title);

ChapterSummary library_add_chapter(Library& library, const std::string& book_id, const std::string& title,
                                   const std::optional<std::string>& after_chapter_id);
void library_move_chapter(Library& library, const std::string& chapter_id, uint32_t index);
void library_delete_chapter(Library& library, const std::string& chapter_id);
void library_rename_chapter(Library& library, const std::string& chapter_id, const std::string& title);
// The book's chapters in position order.
std::vector<ChapterSummary> library_chapter_rows(Library& library, const std::string& book_id);
Document library_chapter_document(Library& library, const std::string& chapter_id);
std::string library_chapter_plain_text(Library& library, const std::string& chapter_id);

}  // namespace quenbar::store
