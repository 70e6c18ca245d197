#pragma once
// Rule-based proofreading patterns. The prose checks' patterns are written with
// ASCII word characters and compiled case-insensitively.

#include <string_view>
#include <vector>

#include "patterns.h"

namespace quenbar::proofread {

// A check pattern as the prose checks compile it: "\b", "\w" and "\s" in their ASCII
// sense (whitespace also taking U+FEFF), the whole pattern case-insensitive.
patterns::Pattern compile_check_pattern(std::string_view pattern);

// Byte spans of every passive-voice phrase, left to right, without overlap.
std::vector<patterns::Span> passive_voice_spans(std::string_view text);

}  // namespace quenbar::proofread
