#pragma once
// Finishing a laid-out PDF: pages of glyph runs, each face subset once with its
// used glyphs, text recoverable through ToUnicode, compressed streams, and
// metadata without dates, so one book always gives the same bytes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "transfer/export/pdf_layout.h"
#include "shared/job_progress.h"

namespace quenbar::export_::pdf {

// Appends the document to `out` and returns its page count. Throws Refused
// "Export cancelled." (nothing appended) or Io "Could not finish the PDF ({reason}).".
uint32_t finish_to_bytes(PdfLayout& layout, std::string& out, std::string_view title, std::string_view author,
                         std::string_view language, const JobProgress& progress);

// The same, handing the whole document to `write` only once it is complete; the
// writer maps its own file failures.
uint32_t finish_to_writer(PdfLayout& layout, const std::function<void(std::string_view)>& write,
                          std::string_view title, std::string_view author, std::string_view language,
                          const JobProgress& progress);

}  // namespace quenbar::export_::pdf
