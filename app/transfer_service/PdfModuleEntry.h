#pragma once
// The PDF module's entries, looked up when the preview first needs them: nullptr when
// the module cannot be loaded.

#include "pdf_module/PdfModule.h"

namespace pdf_entry {

QuenbarPdfOpen open();
QuenbarPdfPages pages();

}  // namespace pdf_entry
