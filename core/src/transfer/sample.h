#pragma once
// The sample book: a public-domain novel compiled into the program, cut into its
// fourteen chapters once per process and added to a library at most once.

#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "text/blocks.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::sample {

// Ends the paragraph under way: its lines joined by single spaces, underscored
// words read as italics, appended to the chapter's paragraphs. No lines, no paragraph.
void close_paragraph(std::vector<std::string>& lines, std::vector<blocks::StyledBlock>& paragraphs);

// Ends the chapter under way with the next fixed title, its HTML and word count.
void close_chapter(std::vector<blocks::StyledBlock>& paragraphs, std::vector<store::NewChapter>& chapters);

// The chapters of a plain text laid out as the embedded novel is.
std::vector<store::NewChapter> split_chapters(std::string_view text);

// The embedded novel's chapters, built on first use and kept for the process.
const std::vector<store::NewChapter>& chapters();

// The oldest sample book of the library, or a new one when there is none.
SampleOutcome add_sample_book(store::Library& library);

}  // namespace quenbar::sample
