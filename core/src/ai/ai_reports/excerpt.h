#pragma once
// Cutting a chapter's text down to the excerpt a report quotes: its opening, its closing,
// both around " […] ", or all of it.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/safe_json.h"

namespace quenbar::ai_reports::input {

struct Excerpt {
    std::string text;
    // One of "Skipped", "Empty", "Full text", "Opening", "Closing", "Opening and closing", "Summary".
    std::string source;
    uint64_t words = 0;
};

// At most `max_chars` characters: the first `opening` and the last `closing`, rescaled to fit.
Excerpt excerpt(std::string_view text, uint64_t opening, uint64_t closing, uint64_t max_chars);

// The text as it stands, its words counted.
Excerpt excerpt_record(std::string_view text, std::string source);

// The excerpt an entry's `sample` rules ask for; without rules, the default opening and
// closing within `max_chars`.
Excerpt sample_excerpt(std::string_view text, const safe_json::Value& sample, uint64_t default_opening,
                       uint64_t default_closing, uint64_t max_chars);

}  // namespace quenbar::ai_reports::input
