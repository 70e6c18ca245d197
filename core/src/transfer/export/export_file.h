#pragma once
// A book written to a file the writer chose, in one of the export formats, with
// progress and cancelling through the job, and the author name remembered.

#include <memory>
#include <string>

#include <quenbar/records.h>

#include "shared/job_progress.h"
#include "store/library.h"

namespace quenbar::export_ {

// The stored author of the last export, exactly as stored (even empty); without
// one, the fallback trimmed.
std::string get_author(store::Library& library, const std::string& fallback);

// Holds the library lock only to check the path, load the book and store the
// author; the file is written without it. Throws CoreError.
ExportOutcome export_file(store::Library& library, const std::string& book, const std::string& path,
                          ExportFormat format, const ExportOptions& options, std::shared_ptr<JobProgress> progress);

}  // namespace quenbar::export_
