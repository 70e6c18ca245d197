#pragma once
// A typeset PDF the preview shows, opened from its bytes by the PDF module. Without the
// module it has no pages and prints nothing.

#include <memory>

#include <QByteArray>
#include <QObject>

#include "pdf_module/PdfModule.h"

class QPrinter;

class PdfDocument : public QObject {
public:
    explicit PdfDocument(QByteArray bytes, QObject* parent = nullptr);
    ~PdfDocument() override;

    // Whether the bytes opened as a PDF.
    bool ready() const { return opened_ && opened_->ready(); }
    int pageCount() const { return opened_ ? opened_->pageCount() : 0; }
    QSizeF pagePointSize(int page) const { return opened_ ? opened_->pagePointSize(page) : QSizeF(); }
    QString pageText(int page) const { return opened_ ? opened_->pageText(page) : QString(); }
    QRectF textBounds(int page, int start, int length) const {
        return opened_ ? opened_->textBounds(page, start, length) : QRectF();
    }
    // The bytes shown, kept for the preview measurement's copy.
    const QByteArray& bytes() const { return bytes_; }

    // Each page fitted to the paper at the printer's resolution; false without pages.
    bool printTo(QPrinter& printer) const { return opened_ && opened_->printTo(printer); }
    // The print dialog, then the pages on the printer chosen there.
    void print(QWidget* parent) const {
        if (opened_) opened_->print(parent);
    }

    // The module's document, for the module's view.
    const pdf_module::Document* opened() const { return opened_.get(); }

private:
    QByteArray bytes_;
    std::unique_ptr<pdf_module::Document> opened_;
};
