#pragma once
// What the app asks of the PDF module, the library that carries Qt's PDF view and
// printing: a typeset document opened from its bytes, and the view of its pages.
// Only Qt and std values cross; the app keeps its look and its texts.

#include <QByteArray>
#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QAbstractScrollArea;
class QPrinter;
class QWidget;

namespace pdf_module {

class Document {
public:
    virtual ~Document() = default;

    // Whether the bytes opened as a PDF.
    virtual bool ready() const = 0;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    virtual QString pageText(int page) const = 0;
    // The bounds, in points, of the characters from `start` on the page.
    virtual QRectF textBounds(int page, int start, int length) const = 0;
    // Each page fitted to the paper at the printer's resolution; false without pages.
    virtual bool printTo(QPrinter& printer) const = 0;
    // The print dialog, then the pages on the printer chosen there.
    virtual void print(QWidget* parent) const = 0;
};

// The sheets on their desk, in the app's colours and spacing.
struct PagesLook {
    QColor desk;
    QColor shadow;
    QColor edge;
    QMargins margins;
    int spacing = 0;
};

// One continuous column of pages fitted to the width. Its widget belongs to the parent it
// was made with, and this object goes with it.
class Pages {
public:
    virtual QAbstractScrollArea* widget() = 0;
    virtual void setLook(const PagesLook& look) = 0;
    // A document this module opened, or none.
    virtual void setDocument(const Document* document) = 0;
    virtual void jump(int page, QPointF location) = 0;
    virtual qreal zoomFactor() const = 0;
    // The page's rectangle in the viewport, from the view's own layout of the column.
    virtual QRect pageRect(int page) const = 0;

protected:
    ~Pages() = default;
};

}  // namespace pdf_module

// The module's entries, found by name when the app first needs them.
extern "C" {
using QuenbarPdfOpen = pdf_module::Document* (*)(const QByteArray& bytes);
using QuenbarPdfPages = pdf_module::Pages* (*)(QWidget* parent);
}

namespace pdf_module {
inline constexpr const char* openEntry = "quenbar_pdf_open";
inline constexpr const char* pagesEntry = "quenbar_pdf_pages";
}  // namespace pdf_module
