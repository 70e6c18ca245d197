#pragma once
// A book as a Word manuscript: title page, each chapter on a new page.

#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "shared/job_progress.h"

namespace quenbar::export_ {

void write_docx(JobProgress& progress, const ExportBook& book, OutputFile& file);

}  // namespace quenbar::export_
