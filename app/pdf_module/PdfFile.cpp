/*
 * Loads the PDF from a memory buffer in the constructor, then answers questions about pages, text
 * and bounds from the resulting QPdfDocument. For printing, print() gets a printer from the dialog
 * and printTo() draws each page on it as an image.
 */
#include "pdf_module/PdfFile.h"

#include <algorithm>

#include <QPainter>
#include <QPdfSelection>
#include <QPrintDialog>
#include <QPrinter>

PdfFile::PdfFile(const QByteArray& bytes) {
    // The data goes in before open(), since QBuffer ignores setData() while it is open.
    buffer_.setData(bytes);
    buffer_.open(QIODevice::ReadOnly);
    document_.load(&buffer_);
}

bool PdfFile::ready() const { return document_.status() == QPdfDocument::Status::Ready; }

int PdfFile::pageCount() const { return document_.pageCount(); }

QSizeF PdfFile::pagePointSize(int page) const { return document_.pagePointSize(page); }

QString PdfFile::pageText(int page) const { return document_.getAllText(page).text(); }

QRectF PdfFile::textBounds(int page, int start, int length) const {
    return document_.getSelectionAtIndex(page, start, length).boundingRectangle();
}

bool PdfFile::printTo(QPrinter& printer) const {
    if (document_.pageCount() < 1) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int page = 0; page < document_.pageCount(); ++page) {
        // begin() has already started the first sheet, so a new one is needed only from the second
        // page on.
        if (page > 0) printer.newPage();
        // Each page fitted to the paper at the printer's own resolution.
        const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
        const QSizeF points = document_.pagePointSize(page);
        // The smaller ratio fits both sides: 600 by 800 points on 4800 by 6000 pixels gives min(8,
        // 7.5), so the image is 4500 by 6000 with 150 pixels free left and right.
        const qreal scale = std::min(paper.width() / points.width(), paper.height() / points.height());
        const QSize size = (points * scale).toSize();
        const QImage image = document_.render(page, size);
        painter.drawImage(QPoint((paper.width() - size.width()) / 2, (paper.height() - size.height()) / 2), image);
    }
    return painter.end();
}

void PdfFile::print(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted) printTo(printer);
}
