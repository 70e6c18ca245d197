#pragma once
// A book as Markdown: title, byline, a rule, one section per chapter and the word count.

#include <string>
#include <string_view>

#include <quenbar/records.h>

#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "shared/job_progress.h"

namespace quenbar::export_ {

// A backslash before each asterisk, backslash, underscore and backtick.
std::string markdown_escape(std::string_view text);
// The run's inline form: escaped, hard line breaks, emphasis and its first link.
std::string markdown_run(const TextRun& run);
// The chapter's blocks, separated as lists and paragraphs need.
std::string markdown_body(const Document& document);

void write_markdown(JobProgress& progress, const ExportBook& book, OutputFile& file);

}  // namespace quenbar::export_
