#pragma once
// The chapter panel beside the editor: every chapter with its labels, grouped by
// act when the book uses acts, under the book's total and its progress.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

ChapterList chapter_list(Library& library, const std::string& book_id);

}  // namespace quenbar::store
