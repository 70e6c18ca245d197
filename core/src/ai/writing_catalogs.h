#pragma once
// The two embedded prompt catalogues of the writing assistant, parsed once on first use
// and shared read-only.

#include "shared/safe_json.h"

namespace quenbar::writing_catalogs {

// Completion and inline proofreading: "system", "genres", "fragments", "limits",
// "inlineProofread".
const safe_json::Value& writing_policy();

// Rewrites, titles, the book chat, chapter summaries and the story AI prompts.
const safe_json::Value& writer_actions();

// The text under `key` of a catalogue object; a missing key is a fault of the program.
const std::string& text(const safe_json::Value& object, const char* key);

}  // namespace quenbar::writing_catalogs
