#pragma once
// The chapter list of the planning dock beside the draft: every chapter with its
// synopsis and the scene details of its linked card, filtered by a search text.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::outline {

// "No chapters match."
std::string no_match_text();

DockOutline scene_list(store::Library& library, const std::string& book_id, const std::string& query);

}  // namespace quenbar::outline
