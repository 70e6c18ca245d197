#pragma once
// A book as one HTML page with its own style sheet.

#include "export/export_book.h"
#include "export/output_file.h"
#include "job_progress.h"

namespace quenbar::export_ {

void write_html(JobProgress& progress, const ExportBook& book, OutputFile& file);

}  // namespace quenbar::export_
