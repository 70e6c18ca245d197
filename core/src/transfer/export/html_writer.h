#pragma once
// A book as one HTML page with its own style sheet.

#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "shared/job_progress.h"

namespace quenbar::export_ {

void write_html(JobProgress& progress, const ExportBook& book, OutputFile& file);

}  // namespace quenbar::export_
