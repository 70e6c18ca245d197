#pragma once
// The one writer behind a book export: streams the loaded book into the open
// partial file in the chosen format.

#include <quenbar/records.h>

#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "shared/job_progress.h"

namespace quenbar::export_ {

// Throws Refused "Export cancelled." when the job was cancelled, at the start or
// before a chapter; `done` goes up by one after each chapter.
void export_text(JobProgress& progress, ExportFormat format, const ExportBook& book, OutputFile& file);

}  // namespace quenbar::export_
