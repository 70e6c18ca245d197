#pragma once
// The story-bible scan: the manuscript cut into passages, the plan of what a scan still
// has to read, a full scan's progress per model profile, and the request of one passage.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::story_ai {

// SHA-256 of the chapter id's length and bytes, then the text; URL-safe Base64, 43 characters.
std::string passage_fingerprint(const BibleScanPassage& passage);

// A chapter's paragraph texts joined with line feeds.
std::string chapter_plain_text(const std::vector<std::string>& paragraphs);
std::string chapter_plain_text_of_html(const std::string& html);

std::vector<BibleScanPassage> scan_passages(store::Library& library, const std::string& book_id, bool full,
                                            bool wide_context);
std::vector<BibleScanPassage> book_scan_request(store::Library& library, const std::string& book_id, bool full);
BibleScanPlan bible_scan_state(store::Library& library, const std::string& book_id, bool full, bool wide_context,
                               const std::string& profile);

std::string scan_progress_key(const std::string& book_id, const std::string& profile);
// An unreadable value is set aside (see set_aside_damaged) and refused once.
std::vector<std::string> load_scan_progress(store::Connection& connection, const std::string& key);
void remember_passage(store::Connection& connection, const std::string& key, const BibleScanPassage& passage);

struct SourceChapter {
    store::ChapterSummaryRow chapter;
    std::string plain_text;
};
SourceChapter check_source_passage(store::Connection& connection, const std::string& book_id,
                                   const BibleScanPassage& passage);

void mark_passage_scanned(store::Library& library, const std::string& book_id, const BibleScanPassage& source,
                          const std::string& profile);

WritingPrompt scan_prompt_template(const std::string& passage);
WritingPrompt bible_scan_instructions(const std::string& passage);
uint32_t entity_limit(std::string_view passage);

}  // namespace quenbar::story_ai
