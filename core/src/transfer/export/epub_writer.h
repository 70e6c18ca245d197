#pragma once
// A book as an EPUB 3 package: title page, one document per chapter, navigation,
// NCX table of contents and the package document.

#include <string>
#include <string_view>

#include "transfer/export/export_book.h"
#include "store/output_file.h"
#include "shared/job_progress.h"

namespace quenbar::export_ {

// One EPUB content document around `body`; the title is escaped here, the body is taken as it is.
std::string xhtml_document(const ExportBook& book, std::string_view title, std::string_view body);

void write_epub(JobProgress& progress, const ExportBook& book, OutputFile& file);

}  // namespace quenbar::export_
