#pragma once
// The model request that suggests the text of one story-bible field, from the entry's
// filled fields and the manuscript paragraphs that name it.

#include <string>
#include <vector>

#include <quenbar/records.h>

#include "bible/bible.h"
#include "store/library.h"

namespace quenbar::story_ai {

// "Title: excerpt" for at most two paragraphs of the chapter that name the entry, until
// `lines` holds five.
void field_source_lines(const bible::ChapterText& chapter, const std::string& lowered_name,
                        std::vector<std::string>& lines);

WritingPrompt bible_field_request(store::Library& library, const std::string& book_id, const std::string& entry_id,
                                  const std::string& field_key);

}  // namespace quenbar::story_ai
