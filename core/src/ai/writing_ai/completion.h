#pragma once
// The model request for one ghost-text completion at the caret.

#include <string>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::writing_ai {

// The genre's guidance, the chapter summary and the story-bible entries the text names
// travel with the text before the caret and the task its context calls for.
WritingPrompt completion_request(store::Library& library, const std::string& chapter_id, const std::string& before_caret);

}  // namespace quenbar::writing_ai
