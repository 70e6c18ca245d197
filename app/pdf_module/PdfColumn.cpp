#include "pdf_module/PdfColumn.h"

#include <algorithm>

#include <QPainter>
#include <QPdfPageNavigator>
#include <QScrollBar>

#include "pdf_module/PdfFile.h"

PdfColumn::PdfColumn(QWidget* parent) : QPdfView(parent) {
    // Qt's view has no two-page spread: one continuous column, fitted to the width.
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    setFrameShape(QFrame::NoFrame);
}

void PdfColumn::setLook(const pdf_module::PagesLook& look) {
    look_ = look;
    setDocumentMargins(look.margins);
    setPageSpacing(look.spacing);
    QPalette desk = palette();
    // QPdfView paints its surround in the Dark role.
    desk.setColor(QPalette::Dark, look.desk);
    setPalette(desk);
    viewport()->update();
}

void PdfColumn::setDocument(const pdf_module::Document* document) {
    // Every document the app hands back is one this module opened.
    QPdfDocument* pdf = document ? static_cast<const PdfFile*>(document)->document() : nullptr;
    if (QPdfView::document() != pdf) QPdfView::setDocument(pdf);
}

void PdfColumn::jump(int page, QPointF location) { pageNavigator()->jump(page, location, 0); }

void PdfColumn::paintEvent(QPaintEvent* event) {
    QPdfView::paintEvent(event);
    QPdfDocument* doc = document();
    if (!doc) return;
    QPainter painter(viewport());
    const QRect visible = viewport()->rect();
    // Laid out as the view lays out a column fitted to the width: every page as wide as the
    // viewport between the margins, one spacing apart.
    const QMargins margins = documentMargins();
    const int width = viewport()->width() - margins.left() - margins.right();
    int top = margins.top() - verticalScrollBar()->value();
    for (int i = 0; i < doc->pageCount() && top < visible.bottom() && width > 0; ++i) {
        const QSizeF points = doc->pagePointSize(i);
        if (points.width() <= 0) continue;
        const QSize size = (points * (width / points.width())).toSize();
        const QRect page(QPoint(margins.left() - horizontalScrollBar()->value(), top), size);
        top += size.height() + pageSpacing();
        if (!page.adjusted(-4, -4, 4, 4).intersects(visible)) continue;
        // A shadow below and beside the sheet, then its hairline edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(look_.shadow);
        painter.drawRect(QRect(page.left() + 2, page.bottom() + 1, page.width(), 3));
        painter.drawRect(QRect(page.right() + 1, page.top() + 2, 3, page.height()));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(look_.edge);
        painter.drawRect(page.adjusted(-1, -1, 0, 0));
    }
}

QRect PdfColumn::pageRect(int page) const {
    QPdfDocument* doc = document();
    if (!doc || page < 0 || page >= doc->pageCount()) return {};
    // The column as the view lays it out: pages at the zoom, between the margins, one
    // spacing apart, centred in the width, shifted by the scroll position.
    const qreal scale = logicalDpiY() / 72.0 * QPdfView::zoomFactor();
    const QMargins margins = documentMargins();
    int widest = 0;
    int top = margins.top();
    QSize size;
    for (int i = 0; i <= page; ++i) {
        const QSize s = (doc->pagePointSize(i) * scale).toSize();
        widest = std::max(widest, s.width());
        if (i < page) top += s.height() + pageSpacing();
        size = s;
    }
    for (int i = page + 1; i < doc->pageCount(); ++i) widest = std::max(widest, (doc->pagePointSize(i) * scale).toSize().width());
    const int contentWidth = std::max(widest + margins.left() + margins.right(), viewport()->width());
    const int left = (contentWidth - size.width()) / 2;
    return QRect(QPoint(left, top), size).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}
