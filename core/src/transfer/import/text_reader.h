#pragma once
// Text files and pasted text: decoding, the plain reading of one paragraph a line,
// light Markdown, and the test for hard-wrapped text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "transfer/import/imported_text.h"

namespace quenbar::import {

// A byte-order mark picks UTF-8 or UTF-16; otherwise UTF-8, bad bytes as U+FFFD.
// Line ends come back as "\n".
std::string decode_text(std::span<const uint8_t> bytes);

struct PlainText {
    ImportedText text;
    // The whole text when it looks hard-wrapped, for the review to rejoin.
    std::optional<std::string> wrapped_source;
};

// Switches to Markdown when any line is a Markdown heading.
PlainText read_plain_text(std::string_view text);
ImportedText read_markdown(std::string_view text);
// One paragraph per non-empty line, scene-break lines as scene breaks.
ImportedText plain_paragraphs(std::string_view text);

bool looks_hard_wrapped(std::string_view text);

}  // namespace quenbar::import
