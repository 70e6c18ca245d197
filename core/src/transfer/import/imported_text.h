#pragma once
// The one form every manuscript reader returns.

#include <optional>
#include <string>
#include <vector>

#include "text/blocks.h"

namespace quenbar::import {

using ImportBlock = blocks::StyledBlock;
using ImportRun = blocks::StyledRun;

struct ImportedText {
    std::vector<ImportBlock> blocks;
    // Remarks shown with the review, such as pictures left out.
    std::vector<std::string> notes;
    // A title the document itself carries.
    std::optional<std::string> title;
    // Whether chapter detection may split on the reader's headings.
    bool has_headings = false;
};

bool any_heading(const std::vector<ImportBlock>& blocks);

// Appends the text as a run, joining the last run when its marks are the same.
void push_run(std::vector<ImportRun>& runs, std::string text, bool italic, bool bold);

struct BlockEnd {
    bool trim_outer_space = false;      // white space before the first and after the last run goes
    bool heading_may_break = false;     // a heading of a scene-break line becomes a scene break
};

// Ends a paragraph: nothing for blank text, a scene break for a scene-break line,
// else a block of `kind` with merged runs.
void end_block(std::vector<ImportRun> runs, ImportBlock::Kind kind, uint8_t level, BlockEnd how,
               std::vector<ImportBlock>& out);

}  // namespace quenbar::import
