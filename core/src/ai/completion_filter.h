#pragma once
// Ghost-text completion: what the writer is doing at the caret, and which part of a
// model's answer may be offered there.

#include <optional>
#include <string>
#include <string_view>

namespace quenbar::completion_filter {

// One of "DIALOGUE_CONTENT", "SENTENCE_START", "SENTENCE_CONTINUATION",
// "DIALOGUE_ATTR_OPEN", "DIALOGUE_ATTR_PREP": also the keys of the policy catalogue.
std::string classify_context(std::string_view before_caret);

// The answer cut to one clean line, with a leading space when the text needs one; nothing
// when it is markup, too long, or echoes the writer's own words.
std::optional<std::string> filter_completion(const std::string& before_caret, const std::string& raw);

}  // namespace quenbar::completion_filter
