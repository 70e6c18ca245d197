#pragma once
// Chapter lines: single lines whose wording marks a chapter, such as a chapter word
// with a number, a roman numeral with a title, a bare number, or a prologue.

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/import/imported_text.h"

namespace quenbar::headings {

struct ChapterLine {
    std::string title;
    uint32_t index = 0;  // of the block, scene breaks counted
    // Only a number or a roman numeral.
    bool weak = false;
    bool operator==(const ChapterLine&) const = default;
};

std::vector<ChapterLine> chapter_lines(const std::vector<import::ImportBlock>& blocks);

}  // namespace quenbar::headings
