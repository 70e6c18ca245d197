#include "transfer_service/PdfModuleEntry.h"

#include <atomic>

#include "platform/AppModule.h"

namespace pdf_entry {
namespace {

std::atomic<const char*> moduleName{"pdf"};

template <typename Function>
Function find(const char* entryName) {
    return app_module::entryAs<Function>(moduleName.load(), entryName);
}

}  // namespace

QuenbarPdfOpen open() { return find<QuenbarPdfOpen>(pdf_module::openEntry); }

QuenbarPdfPages pages() { return find<QuenbarPdfPages>(pdf_module::pagesEntry); }

void setModuleName(const char* name) { moduleName = name; }

}  // namespace pdf_entry
