/*
 * Pairs a QPdfDocument with the buffer it reads from, behind the module's Document interface.
 */
#pragma once
// A PDF held in memory and opened with Qt Pdf.

#include <QBuffer>
#include <QPdfDocument>

#include "pdf_module/PdfModule.h"

class PdfFile : public pdf_module::Document {
public:
    explicit PdfFile(const QByteArray& bytes);

    bool ready() const override;
    int pageCount() const override;
    QSizeF pagePointSize(int page) const override;
    QString pageText(int page) const override;
    QRectF textBounds(int page, int start, int length) const override;
    bool printTo(QPrinter& printer) const override;
    void print(QWidget* parent) const override;

    QPdfDocument* document() const { return &document_; }

private:
    // Declared before document_ so that it is destroyed after it; the document reads from this
    // buffer.
    QBuffer buffer_;
    // Mutable so that the const document() can hand out a non-const pointer.
    mutable QPdfDocument document_;
};
