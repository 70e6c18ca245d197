#pragma once
// Building a block's runs piece by piece, as replacing and pasting do.

#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::document {

// Appends text with its marks; joins the last run when its marks are equal, and
// does nothing for empty text.
void append_run(std::vector<TextRun>& runs, std::string_view text, const std::vector<Mark>& marks);

}  // namespace quenbar::document
