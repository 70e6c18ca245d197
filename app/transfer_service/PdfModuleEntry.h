#pragma once
// The PDF module's entries, looked up when the preview first needs them: nullptr when
// the module cannot be loaded.

#include "pdf_module/PdfModule.h"

namespace pdf_entry {

QuenbarPdfOpen open();
QuenbarPdfPages pages();

// The module's name; a test names one that does not exist to see the preview without it.
void setModuleName(const char* name);

}  // namespace pdf_entry
