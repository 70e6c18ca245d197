/*
 * Opens the bytes through the PDF module, leaving opened_ empty when its entry is missing.
 */
#include "transfer_service/PdfDocument.h"

#include "transfer_service/PdfModuleEntry.h"

PdfDocument::PdfDocument(QByteArray bytes, QObject* parent) : QObject(parent), bytes_(std::move(bytes)) {
    if (const QuenbarPdfOpen open = pdf_entry::open()) opened_.reset(open(bytes_));
}

PdfDocument::~PdfDocument() = default;
