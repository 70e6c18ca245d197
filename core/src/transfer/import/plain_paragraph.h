#pragma once
// Gathering the lines of plain text into paragraphs.

#include <string>
#include <vector>

#include "text/blocks.h"

namespace quenbar::import {

// One paragraph from the pending lines, joined by spaces, underscores read as
// emphasis; nothing for blank lines. The pending lines are cleared.
void flush_paragraph(std::vector<std::string>& pending_lines, std::vector<blocks::StyledBlock>& paragraphs);

}  // namespace quenbar::import
