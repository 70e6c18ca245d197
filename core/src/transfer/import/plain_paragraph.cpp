/*
 * Joins gathered lines of plain text into one paragraph block, with emphasis read from the text.
 */
#include "transfer/import/plain_paragraph.h"

#include "text/editor_text.h"
#include "shared/text_helpers.h"

namespace quenbar::import {

void flush_paragraph(std::vector<std::string>& pending_lines, std::vector<blocks::StyledBlock>& paragraphs) {
    std::string joined;
    for (size_t i = 0; i < pending_lines.size(); ++i) {
        if (i > 0) joined += ' ';
        joined += pending_lines[i];
    }
    // Cleared before the blank check, so lines that give no paragraph cannot leak into the next
    // one.
    pending_lines.clear();
    const auto trimmed = text_helpers::trim_white_space(joined);
    if (trimmed.empty()) return;
    paragraphs.push_back(blocks::StyledBlock{
        .runs = blocks::merge_runs(editor_text::read_emphasis(trimmed, true)),
        .kind = blocks::StyledBlock::Kind::paragraph,
    });
}

}  // namespace quenbar::import
