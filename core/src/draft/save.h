#pragma once
// Saving chapter text: from the editor's document or from plain text, through one
// save transaction that also keeps versions and records progress.

#include <cstdint>
#include <string>

#include <quenbar/records.h>

#include "text/blocks.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::store {

inline constexpr int64_t SNAPSHOT_INTERVAL_MS = 300000;

ChapterSummary library_save_document(Library& library, const std::string& chapter_id, const Document& document);
ChapterSummary library_save_text(Library& library, const std::string& chapter_id, const std::string& text);

// The save transaction; writes nothing when the HTML is unchanged. Gives the chapter's
// summary as it stands after the save.
ChapterSummaryRow save_chapter_content(Connection& connection, const std::string& chapter_id, const std::string& html,
                                       uint64_t word_count, int64_t now);
void write_chapter_content(Connection& connection, const ChapterSummaryRow& chapter, const std::string& html,
                           uint64_t word_count, int64_t now);
void touch_project(Connection& connection, const std::string& book_id, int64_t now);

// The styled blocks of a plain text: one per non-blank line.
std::vector<blocks::StyledBlock> plain_text_blocks(const std::string& text);

}  // namespace quenbar::store
