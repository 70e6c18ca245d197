/*
 * Looks up the PDF module's two entries by name and returns each as a function pointer of its own
 * type.
 */
#include "transfer_service/PdfModuleEntry.h"

#include "platform/AppModule.h"

namespace pdf_entry {
namespace {

template <typename Function>
Function find(const char* entryName) {
    return app_module::entryAs<Function>("pdf", entryName);
}

}  // namespace

QuenbarPdfOpen open() { return find<QuenbarPdfOpen>(pdf_module::openEntry); }

QuenbarPdfPages pages() { return find<QuenbarPdfPages>(pdf_module::pagesEntry); }

}  // namespace pdf_entry
