#include "transfer_service/PdfPages.h"

#include <QPdfDocument>
#include <QPainter>
#include <QPdfPageNavigator>
#include <QRegularExpression>
#include <QScrollBar>

#include "theme/ControlColors.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "transfer_service/PreviewMeasurement.h"

std::optional<QPdfSelection> lastTextLineSelection(QPdfDocument& document, int page, const QString& label) {
    const QString text = document.getAllText(page).text();
    if (text.isEmpty()) return std::nullopt;
    const QRegularExpression closing(QStringLiteral("\\n") + QRegularExpression::escape(label) + QStringLiteral("\\s*\\z"));
    const QRegularExpressionMatch match = closing.match(text);
    const int searchEnd = match.hasMatch() ? static_cast<int>(match.capturedStart()) : static_cast<int>(text.size());
    int last = searchEnd - 1;
    while (last >= 0 && text.at(last).isSpace()) --last;
    if (last < 0) return std::nullopt;
    int start = last;
    while (start > 0 && text.at(start - 1) != QLatin1Char('\n') && text.at(start - 1) != QLatin1Char('\r')) --start;
    int end = last + 1;
    while (end < searchEnd && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r')) ++end;
    return document.getSelectionAtIndex(page, start, end - start);
}

PdfPages::PdfPages(QWidget* parent) : QPdfView(parent) {
    setObjectName("pdfPages");
    // Qt's view has no two-page spread: one continuous column, fitted to the width.
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::FitToWidth);
    // Sheets of paper on a desk: a darker surround, room between the pages, and an edge round each.
    setFrameShape(QFrame::NoFrame);
    setDocumentMargins(Space::even(Space::xl));
    setPageSpacing(Space::l);
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        const bool dark = colors.bg.lightness() < 128;
        QPalette desk = palette();
        // QPdfView paints its surround in the Dark role.
        desk.setColor(QPalette::Dark, dark ? colors.bg.darker(140) : colors.bgSunken.darker(108));
        setPalette(desk);
        viewport()->update();
    });
}

void PdfPages::paintEvent(QPaintEvent* event) {
    QPdfView::paintEvent(event);
    QPdfDocument* doc = document();
    if (!doc) return;
    const Palette& colors = currentPalette();
    const QColor shadow(0, 0, 0, colors.bg.lightness() < 128 ? 90 : 28);
    const QColor edge = ControlColors::of(colors, Theme::app() && Theme::app()->increasedContrast()).outline;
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
        painter.setBrush(shadow);
        painter.drawRect(QRect(page.left() + 2, page.bottom() + 1, page.width(), 3));
        painter.drawRect(QRect(page.right() + 1, page.top() + 2, 3, page.height()));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(edge);
        painter.drawRect(page.adjusted(-1, -1, 0, 0));
    }
}

void PdfPages::go(int page, QPointF location) {
    shownPage_ = page;
    shownLocation_ = location;
    pageNavigator()->jump(page, location, 0);
}

void PdfPages::showDestination(QPdfDocument* document, PreviewDestination destination, int navigation,
                               const std::optional<QString>& wordCountLabel) {
    if (this->document() != document) setDocument(document);
    if (!document) return;
    if (lastNavigation_ == navigation && lastDocument_ == document) return;
    const int pages = document->pageCount();
    if (destination.kind == PreviewDestination::Kind::ending) {
        const int last = pages - 1;
        if (last >= 0) {
            std::optional<QPdfSelection> line;
            if (wordCountLabel) line = lastTextLineSelection(*document, last, *wordCountLabel);
            go(last, line ? line->boundingRectangle().topLeft() : QPointF());
        }
    } else if (destination.page >= 0 && destination.page < pages) {
        go(destination.page, QPointF());
    }
    lastNavigation_ = navigation;
    lastDocument_ = document;
    if (wordCountLabel) {
        if (PreviewMeasurement* measurement = PreviewMeasurement::shared()) measurement->record(*this, *wordCountLabel);
    }
}

QRect PdfPages::pageRect(int page) const {
    QPdfDocument* doc = document();
    if (!doc || page < 0 || page >= doc->pageCount()) return {};
    // The column as the view lays it out: pages at the zoom, between the margins, one
    // spacing apart, centred in the width, shifted by the scroll position.
    const qreal scale = logicalDpiY() / 72.0 * zoomFactor();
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
