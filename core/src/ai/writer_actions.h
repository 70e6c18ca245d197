#pragma once
// The writer's own requests for AI help in the draft: a passage rewrite, title ideas for a
// chapter, and the book chat with its stored conversation.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::writer_actions {

// `action` is a key of the catalogue's "rewrite"; `instruction` is read only for "custom".
WritingPrompt rewrite_request(const std::string& passage, const std::string& action, const std::string& instruction,
                              const std::string& language);

WritingPrompt titles_request(store::Library& library, const std::string& chapter_id);

WritingPrompt copilot_request(store::Library& library, const std::string& book_id, const std::string& question,
                              const std::optional<std::string>& current_chapter);

// A stored conversation that cannot be read is refused once and set aside under its key
// with ".damaged-{ms}" before ":{book}", so the next call starts a new one.
std::vector<CopilotTurn> copilot_history(store::Library& library, const std::string& book_id);
std::vector<CopilotTurn> save_copilot_turn(store::Library& library, const std::string& book_id,
                                           const std::string& question, const std::string& answer);

}  // namespace quenbar::writer_actions
