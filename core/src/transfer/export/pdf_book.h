#pragma once
// A whole book as a PDF: the title page, each chapter on a new page, and the
// blocks of its text as paragraphs of the body style.

#include <vector>

#include <quenbar/records.h>

#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "transfer/export/pdf_layout.h"
#include "transfer/export/writer_steps.h"
#include "shared/job_progress.h"

namespace quenbar::export_::pdf {

// A chapter block's paragraph style: indents by its containers (at most 360
// points), headings bold, code blocks monospaced in size 10.
PdfParagraphStyle block_style(const DocBlock& block, const PdfParagraphStyle& body);

// The block's runs behind its line prefix; quotes show by their indentation only.
std::vector<TextRun> block_runs(const DocBlock& block, ListCounters& counters);

// The book's PDF for the file export. Throws Refused "Export cancelled." when the
// job is cancelled before a chapter or a page; `done` goes up after each chapter.
void write_book(const ExportBook& book, JobProgress& progress, OutputFile& file);

}  // namespace quenbar::export_::pdf
