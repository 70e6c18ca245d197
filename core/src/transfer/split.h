#pragma once
// Chapter detection: an imported text cut into chapters at its top-level headings
// or at its chapter lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transfer/import/imported_text.h"

namespace quenbar::split {

struct ImportChapter {
    std::string title;
    std::vector<import::ImportBlock> blocks;
    uint64_t word_count = 0;
};

struct ChapterSplit {
    std::vector<ImportChapter> chapters;
    std::string detection_note;
    // The text of a lone top heading standing above the chapters.
    std::optional<std::string> title;
};

inline constexpr const char* one_chapter_note = "No chapter breaks were found, so this is one chapter.";

ChapterSplit split_chapters(std::vector<import::ImportBlock> blocks, bool use_headings);

}  // namespace quenbar::split
