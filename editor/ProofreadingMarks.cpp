/*
 * Draws marks over the proofreading hits in the text view and explains them in a tooltip or, after
 * a click, in a popover. visibleSegments turns hits into rectangles in viewport coordinates, one
 * for each line a hit touches, and both painting and hit testing go through it, so a mark reacts
 * exactly where it is drawn. Nothing is cached: the rectangles are worked out anew from the layout
 * and scroll position. Segments refer to hits by index, which holds only as long as the view's
 * list of hits is unchanged.
 */
#include "ProofreadingMarks.h"

#include <QApplication>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "ProseTextView.h"

namespace quenbar::editor {

namespace {

QString joined(const ProofreadIssue& issue, const QString& separator) {
    QString text = QString::fromStdString(issue.label) + separator + QString::fromStdString(issue.explanation);
    if (issue.suggestion) text += separator + QString::fromStdString(*issue.suggestion);
    return text;
}

}  // namespace

ProofreadingMarks::ProofreadingMarks(ProseTextView* view) : QObject(view), view_(view) {
    view_->viewport()->installEventFilter(this);
}

ProofreadingMarks::~ProofreadingMarks() {
    // The popover's parent is the view and not this object, so it has to be deleted here. The
    // pointer is null if closing has already deleted it.
    if (popover_) delete popover_.data();
}

std::vector<ProofreadingMarks::Segment> ProofreadingMarks::visibleSegments() const {
    std::vector<Segment> segments;
    const auto& hits = view_->proofreadingHits();
    if (hits.empty()) return segments;
    QTextDocument* document = view_->document();
    const QRectF visible(QPointF(0, 0), QSizeF(view_->viewport()->size()));
    // Layout positions count from the top of the document; the scroll values turn them into
    // viewport positions.
    const QPointF offset(-view_->horizontalScrollBar()->value(), -view_->verticalScrollBar()->value());
    // Only the characters in view are looked at, however long the chapter.
    const int first = view_->cursorForPosition(QPoint(0, 0)).position();
    const int last = view_->cursorForPosition(visible.bottomRight().toPoint()).position();
    for (std::size_t index = 0; index < hits.size(); ++index) {
        const ProseTextView::Range range = hits[index].range;
        // last is a caret position and can stand just before the last character in view, hence the
        // 1 added to take that character in.
        const int from = std::max(range.location, first), to = std::min(range.end(), last + 1);
        if (from >= to) continue;
        for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
             block = block.next()) {
            QTextLayout* layout = block.layout();
            // Text being composed shifts the layout's positions away from the document's, so such
            // a paragraph shows no marks until composing ends.
            if (!layout || !layout->preeditAreaText().isEmpty()) continue;
            const QPointF origin = layout->position() + offset;
            const int start = std::max(from, block.position()) - block.position();
            // The block's length includes its separator, which is left out. For a hit from 95 to
            // 110 over a block at 80 with length 20 and the next at 100 with length 21, the first
            // gives 15 to 19 and the second 0 to 10.
            const int end = std::min(to, block.position() + block.length() - 1) - block.position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int a = std::max(start, line.textStart());
                const int b = std::min(end, line.textStart() + line.textLength());
                if (a >= b) continue;
                const double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
                // In right-to-left text the end of a range lies left of its start, so the smaller
                // x becomes the left edge and the width is taken without sign.
                const QRectF rect = QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                                           line.height())
                                        .intersected(visible);
                if (!rect.isEmpty()) segments.push_back({static_cast<int>(index), rect});
            }
        }
    }
    return segments;
}

std::optional<ProofreadingMarks::Segment> ProofreadingMarks::segmentAt(const QPointF& point) const {
    // Where hits overlap, the one that comes first in the view's list wins.
    for (const Segment& segment : visibleSegments())
        if (segment.rect.contains(point)) return segment;
    return std::nullopt;
}

void ProofreadingMarks::paint(QPainter& painter, const QRect& area) {
    const std::vector<Segment> segments = visibleSegments();
    if (segments.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor tint = colour;
    // The tint is faint enough for text to show through; the two-pixel bar along the bottom edge
    // is drawn in the full colour.
    tint.setAlphaF(0.16);
    for (const Segment& segment : segments) {
        if (!segment.rect.intersects(area)) continue;
        painter.setBrush(tint);
        painter.drawRoundedRect(segment.rect, 2, 2);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(segment.rect.left(), segment.rect.bottom() - 2, segment.rect.width(), 2), 1, 1);
    }
    painter.restore();
}

QString ProofreadingMarks::toolTipAt(const QPointF& point) const {
    const auto segment = segmentAt(point);
    const auto& hits = view_->proofreadingHits();
    if (!segment || segment->index >= static_cast<int>(hits.size())) return {};
    return joined(hits[static_cast<std::size_t>(segment->index)].issue, QStringLiteral("\n"));
}

void ProofreadingMarks::showPopover(int index, const QRectF& rect) {
    const auto& hits = view_->proofreadingHits();
    if (index < 0 || index >= static_cast<int>(hits.size())) return;
    // Closes an earlier popover first, so that popover_ does not lose track of one still open.
    closePopover();
    const ProofreadIssue& issue = hits[static_cast<std::size_t>(index)].issue;
    const ProseTheme& theme = view_->theme();
    auto* frame = new QFrame(view_, Qt::Popup);
    // A popup closes on a click outside it, and this attribute then deletes it, which also clears
    // popover_.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setObjectName(QStringLiteral("proofreading-popover"));
    frame->setFrameShape(QFrame::StyledPanel);
    QPalette colours = frame->palette();
    colours.setColor(QPalette::Window, theme.background);
    colours.setColor(QPalette::WindowText, theme.ink);
    frame->setPalette(colours);
    frame->setAutoFillBackground(true);
    frame->setFixedWidth(300);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto add = [&](const std::string& text, const QString& name, const QFont& font, const QColor& ink) {
        auto* label = new QLabel(QString::fromStdString(text), frame);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setFont(font);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, ink);
        label->setPalette(p);
        column->addWidget(label);
    };
    QFont headline = QApplication::font();
    headline.setPointSizeF(13);
    headline.setWeight(QFont::DemiBold);
    add(issue.label, QStringLiteral("popover-label"), headline, theme.ink);
    add(issue.explanation, QStringLiteral("popover-explanation"), QApplication::font(), theme.ink);
    if (issue.suggestion) {
        QFont italic = QApplication::font();
        italic.setItalic(true);
        add(*issue.suggestion, QStringLiteral("popover-suggestion"), italic, theme.muted);
    }
    // The width is fixed, so this fits the height to the wrapped labels and has to come after they
    // are added.
    frame->adjustSize();
    // Below the mark, where the text it explains stays readable.
    const QPoint below = view_->viewport()->mapToGlobal(QPointF(rect.left(), rect.bottom()).toPoint());
    // A popup is a window of its own and is placed in screen coordinates, hence the mapping from
    // the viewport.
    frame->move(below + QPoint(0, 4));
    popover_ = frame;
    frame->show();
}

void ProofreadingMarks::closePopover() {
    if (popover_) popover_->close();
}

QFrame* ProofreadingMarks::popover() const { return popover_.data(); }

bool ProofreadingMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_->viewport()) return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // Away from a mark the event goes on to the view's own handling.
        if (text.isEmpty()) return false;
        QToolTip::showText(help->globalPos(), text, view_->viewport());
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // Cleared on each press, so that a press with another button or a modifier cannot leave an
        // older mark armed.
        pressed_.reset();
        const bool plain = press->button() == Qt::LeftButton && press->modifiers() == Qt::NoModifier;
        if (!plain) return false;
        const auto segment = segmentAt(press->position());
        // A mark over a link follows the link and explains nothing.
        if (segment && view_->linkAt(press->position().toPoint()).isEmpty()) pressed_ = segment;
        // The press and release are only observed; returning false lets the view still place the
        // caret and select text.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto pressed = std::exchange(pressed_, std::nullopt);
        auto* release = static_cast<QMouseEvent*>(event);
        // A drag that selected text is no click on a mark, so it opens nothing.
        if (!pressed || view_->textCursor().hasSelection() || !view_->window()) return false;
        const auto again = segmentAt(release->position());
        // Only the index has to match. A mark that wraps can be pressed on one line and released
        // on the next, and the popover then opens below the part under the release.
        if (again && again->index == pressed->index) showPopover(again->index, again->rect);
        return false;
    }
    default: return false;
    }
}

}  // namespace quenbar::editor
