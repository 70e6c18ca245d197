// The module's entries: the only names the library shows.

#include "pdf_module/PdfColumn.h"
#include "pdf_module/PdfFile.h"

extern "C" {

Q_DECL_EXPORT pdf_module::Document* quenbar_pdf_open(const QByteArray& bytes) { return new PdfFile(bytes); }

Q_DECL_EXPORT pdf_module::Pages* quenbar_pdf_pages(QWidget* parent) { return new PdfColumn(parent); }

}
