#pragma once
// The typeset pages in the PDF module's view: one continuous column fitted to the width,
// each page a sheet with an edge on a darker desk, moved to a page or to the last line of
// the text on every navigation request. Without the module it says so in their place.

#include <optional>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "transfer_service/PdfDocument.h"

class QAbstractScrollArea;
class QScrollBar;

struct PreviewDestination {
    enum class Kind { page, ending };
    Kind kind = Kind::page;
    int page = 0;
};

// The bounds of the last line of text on the page above a closing "\n{label}", or none.
std::optional<QRectF> lastTextLineBounds(const PdfDocument& document, int page, const QString& label);

class PdfPages : public QWidget {
    Q_OBJECT
public:
    explicit PdfPages(QWidget* parent = nullptr);

    // Shows the document and, when `navigation` is new for it, goes to the destination.
    void showDestination(PdfDocument* document, PreviewDestination destination, int navigation,
                         const std::optional<QString>& wordCountLabel);
    PdfDocument* document() const { return document_; }

    // The page's rectangle in the viewport, from the view's own layout of the column.
    QRect pageRect(int page) const;
    // Moves the view to a point on a page.
    void jump(int page, QPointF location);
    qreal zoomFactor() const;
    // The module's view and its parts; none without the module.
    QAbstractScrollArea* view() const;
    QWidget* viewport() const;
    QScrollBar* verticalScrollBar() const;

    // Where a navigation went: the page and the point on it.
    int shownPage() const { return shownPage_; }
    QPointF shownLocation() const { return shownLocation_; }

private:
    void go(int page, QPointF location);

    pdf_module::Pages* pages_ = nullptr;
    QPointer<PdfDocument> document_;
    int lastNavigation_ = -1;
    QPointer<PdfDocument> lastDocument_;
    int shownPage_ = -1;
    QPointF shownLocation_;
};
