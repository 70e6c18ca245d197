#pragma once
// Where a quote a model took from the manuscript sits: accepted only when it occurs exactly
// once in the chapters its reference names.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "bible/bible.h"

namespace quenbar::writing_ai {

// The quote is searched as given, block by block; a reference that names no chapter
// searches them all.
std::optional<StorySource> locate_quote(const std::vector<bible::ChapterText>& chapters, const std::string& reference,
                                        const std::string& quote);

}  // namespace quenbar::writing_ai
