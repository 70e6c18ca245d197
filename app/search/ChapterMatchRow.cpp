/*
 * Shows one chapter's search matches as a clickable row, with the title and count over a snippet.
 * The labels let the mouse through, so the whole area acts as one button, and the row paints only
 * its own background. Hover and theme changes both end in update(), which leads back to
 * paintEvent().
 */
#include "search/ChapterMatchRow.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/LeadingEdge.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ChapterMatchRow::ChapterMatchRow(const quenbar::ChapterMatches& matches, QWidget* parent)
    : QAbstractButton(parent),
      matches_(matches),
      heading_(new QLabel(qs(matches.title) + QStringLiteral(" · ") + qs(matches.countLabel), this)),
      snippet_(new QLabel(qs(matches.snippet), this)) {
    setObjectName(qs(matches.chapterId));
    setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so assistive tools would find no name without this.
    setAccessibleName(heading_->text());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::sides(Space::s, Space::xs));
    column->setSpacing(Space::hairline);
    for (QLabel* label : {heading_, snippet_}) {
        // The writer's own text: plain, never read as markup; clicks go to the row.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        alignToLeadingEdge(label);
        column->addWidget(label);
    }
    heading_->setFont(Type::body());
    snippet_->setFont(Type::footnote());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label colors are set only in restyle(), which this hook runs.
    followTheme(this, [this] { restyle(); });
}

// The size comes from the layout, so the row makes room for both labels and their margins.
QSize ChapterMatchRow::sizeHint() const { return layout()->sizeHint(); }

QSize ChapterMatchRow::minimumSizeHint() const { return layout()->minimumSize(); }

void ChapterMatchRow::paintEvent(QPaintEvent*) {
    // At rest nothing is drawn and the parent shows through. isDown() keeps the highlight during a
    // press from the keyboard, when the pointer may be elsewhere.
    if (!hovering_ && !isDown()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentPalette().bgSunken);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

void ChapterMatchRow::enterEvent(QEnterEvent* event) {
    // The flag is set before update(), as the repaint reads it.
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ChapterMatchRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ChapterMatchRow::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(heading_, colors.ink);
    // The snippet is muted so that the heading stands out.
    setTextColor(snippet_, colors.muted);
    update();
}
