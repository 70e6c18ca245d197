#pragma once
// Small HTML text services: character references, escaping, and the reading of an
// HTML fragment into styled blocks.

#include <string>
#include <string_view>
#include <vector>

#include "text/blocks.h"

namespace quenbar::html {

// Decodes numeric references and the few named entities chapters use; anything
// else stays as written.
std::string decode_entities(std::string_view text);
// The same, appended to `out`.
void append_decoded(std::string& out, std::string_view text);

// "&", "<" and ">" escaped; quotes stay.
std::string escape_text(std::string_view text);

// Headings, paragraphs and scene breaks with italic and bold. `line_breaks` true
// keeps "br" as a line feed inside the paragraph; false makes it end the paragraph.
std::vector<blocks::StyledBlock> fragment_blocks(std::string_view html, bool line_breaks);

}  // namespace quenbar::html
