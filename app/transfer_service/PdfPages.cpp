/*
 * Wraps the page view made by the PDF module and decides when it should scroll. showDestination()
 * receives the document, the place wanted and a navigation number, and it moves the view only when
 * the document or the number has changed. Without the module pages_ stays null, a notice takes the
 * view's place and the accessors return neutral values.
 */
#include "transfer_service/PdfPages.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "platform/AppModule.h"
#include "theme/ControlColors.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "transfer_service/PdfModuleEntry.h"
#include "transfer_service/PreviewMeasurement.h"

// Finds the last line of text before a closing label. For "One\nThe end.\n12 words" with the label
// "12 words", the match starts at 12, last is 11 and start is 4, so the bounds are those of the 8
// characters "The end.".
std::optional<QRectF> lastTextLineBounds(const PdfDocument& document, int page, const QString& label) {
    const QString text = document.pageText(page);
    if (text.isEmpty()) return std::nullopt;
    // The label is escaped so that a dot or bracket in it matches literally, and \z ties the match
    // to the very end of the page.
    const QRegularExpression closing(QStringLiteral("\\n") + QRegularExpression::escape(label) + QStringLiteral("\\s*\\z"));
    const QRegularExpressionMatch match = closing.match(text);
    const int searchEnd = match.hasMatch() ? static_cast<int>(match.capturedStart()) : static_cast<int>(text.size());
    int last = searchEnd - 1;
    while (last >= 0 && text.at(last).isSpace()) --last;
    // Nothing but white space comes before the label, so there is no line to point at.
    if (last < 0) return std::nullopt;
    int start = last;
    while (start > 0 && text.at(start - 1) != QLatin1Char('\n') && text.at(start - 1) != QLatin1Char('\r')) --start;
    int end = last + 1;
    while (end < searchEnd && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r')) ++end;
    return document.textBounds(page, start, end - start);
}

PdfPages::PdfPages(QWidget* parent) : QWidget(parent) {
    setObjectName("pdfPages");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const QuenbarPdfPages make = pdf_entry::pages();
    if (!make) {
        auto* missing = new QLabel(app_module::unavailableText(), this);
        missing->setObjectName("pdfPagesUnavailable");
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(missing);
        return;
    }
    pages_ = make(this);
    column->addWidget(pages_->widget());
    setFocusProxy(pages_->widget());
    // Sheets of paper on a desk: a darker surround, room between the pages, and an edge round each.
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        // Lightness runs from 0 to 255, so a background below the middle counts as dark.
        // darker(140) divides the brightness by 1.4 and darker(108) by 1.08.
        const bool dark = colors.bg.lightness() < 128;
        pdf_module::PagesLook look;
        look.desk = dark ? colors.bg.darker(140) : colors.bgSunken.darker(108);
        look.shadow = QColor(0, 0, 0, dark ? 90 : 28);
        look.edge = ControlColors::of(colors, Theme::app() && Theme::app()->increasedContrast()).outline;
        look.margins = Space::even(Space::xl);
        look.spacing = Space::l;
        pages_->setLook(look);
    });
}

QAbstractScrollArea* PdfPages::view() const { return pages_ ? pages_->widget() : nullptr; }

QWidget* PdfPages::viewport() const { return pages_ ? pages_->widget()->viewport() : nullptr; }

QScrollBar* PdfPages::verticalScrollBar() const { return pages_ ? pages_->widget()->verticalScrollBar() : nullptr; }

qreal PdfPages::zoomFactor() const { return pages_ ? pages_->zoomFactor() : 1.0; }

QRect PdfPages::pageRect(int page) const { return pages_ ? pages_->pageRect(page) : QRect(); }

void PdfPages::jump(int page, QPointF location) {
    if (pages_) pages_->jump(page, location);
}

// Records the place before jumping there; a plain jump() leaves that record alone.
void PdfPages::go(int page, QPointF location) {
    shownPage_ = page;
    shownLocation_ = location;
    jump(page, location);
}

void PdfPages::showDestination(PdfDocument* document, PreviewDestination destination, int navigation,
                               const std::optional<QString>& wordCountLabel) {
    // Done before the null check, so that clearing the document also detaches the view from the
    // old one.
    if (document_ != document) {
        document_ = document;
        if (pages_) pages_->setDocument(document ? document->opened() : nullptr);
    }
    if (!document) return;
    // Refreshes for other reasons repeat the same number and document, and must not pull the
    // reader back from where they have scrolled.
    if (lastNavigation_ == navigation && lastDocument_ == document) return;
    const int pages = document->pageCount();
    if (destination.kind == PreviewDestination::Kind::ending) {
        const int last = pages - 1;
        if (last >= 0) {
            std::optional<QRectF> line;
            // Without a label or a line found, the jump goes to the top of the last page.
            if (wordCountLabel) line = lastTextLineBounds(*document, last, *wordCountLabel);
            go(last, line ? line->topLeft() : QPointF());
        }
    } else if (destination.page >= 0 && destination.page < pages) {
        go(destination.page, QPointF());
    }
    // Marked as handled even when the page was out of range, so later refreshes do not try it
    // again.
    lastNavigation_ = navigation;
    lastDocument_ = document;
    if (wordCountLabel) {
        if (PreviewMeasurement* measurement = PreviewMeasurement::shared()) measurement->record(*this, *wordCountLabel);
    }
}
