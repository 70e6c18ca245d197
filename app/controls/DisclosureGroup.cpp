/*
 * Folds a content widget away under a checkable tool button, whose checked state is the one record
 * of whether the group is open. A click and setExpanded both end in the button's toggled signal,
 * which shows or hides the content, rebuilds the heading's icon and then emits expandedChanged.
 * The icon is a picture tinted from the palette, so a toggle, a new symbol and a theme change each
 * have to draw it again through restyle.
 */
#include "controls/DisclosureGroup.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int chevronSize = 14;
constexpr int symbolGap = 4;

}  // namespace

DisclosureGroup::DisclosureGroup(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), heading_(new QToolButton(this)), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    heading_->setText(label);
    heading_->setCheckable(true);
    heading_->setAutoRaise(true);
    heading_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    heading_->setIconSize(QSize(chevronSize, chevronSize));
    heading_->setCursor(Qt::PointingHandCursor);
    heading_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px 0; }"));
    column->addWidget(heading_, 0, Qt::AlignLeft);
    // The group becomes the parent, and so the owner, of the content it was given.
    content_->setParent(this);
    indentContent();
    // Hidden explicitly, because a child that was not would appear together with the group.
    content_->setVisible(false);
    column->addWidget(content_);
    connect(heading_, &QToolButton::toggled, this, [this](bool on) {
        content_->setVisible(on);
        restyle();
        emit expandedChanged(on);
    });
    followTheme(this, [this] { restyle(); });
}

void DisclosureGroup::changeEvent(QEvent* event) {
    // The indent is a fixed left or right margin, so it has to change sides when the direction
    // does.
    if (event->type() == QEvent::LayoutDirectionChange) indentContent();
    QWidget::changeEvent(event);
}

void DisclosureGroup::indentContent() {
    // The content sits under the label, past the chevron, on whichever side the line starts;
    // a widget's own margins are not mirrored as a layout's are.
    const int indent = chevronSize + Space::xs;
    content_->setContentsMargins(isRightToLeft() ? 0 : indent, 0, isRightToLeft() ? indent : 0, 0);
}

bool DisclosureGroup::expanded() const { return heading_->isChecked(); }

// The button signals only a real change, so setting the present state emits nothing.
void DisclosureGroup::setExpanded(bool expanded) { heading_->setChecked(expanded); }

void DisclosureGroup::setLabelSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    restyle();
}

void DisclosureGroup::restyle() {
    const Palette& colors = currentPalette();
    const QString chevron = expanded() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    if (symbol_.isEmpty()) {
        // Back to a square, since an earlier symbol may have left the wider size behind.
        heading_->setIconSize(QSize(chevronSize, chevronSize));
        heading_->setIcon(icons::icon(chevron, colors.muted, chevronSize));
    } else {
        // One picture holds both, so the label keeps its place beside the icon.
        const qreal ratio = devicePixelRatioF();
        // Two symbols of 14 and a gap of 4 make 32 by 14.
        const QSize size(2 * chevronSize + symbolGap, chevronSize);
        // The pixmap is sized in device pixels, 64 by 28 at a ratio of 2, while the painter keeps
        // working in logical ones.
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        icons::draw(painter, QRectF(0, 0, chevronSize, chevronSize), chevron, colors.muted, chevronSize);
        icons::draw(painter, QRectF(chevronSize + symbolGap, 0, chevronSize, chevronSize), symbol_, colors.ink,
                    chevronSize);
        // The painter has to let go of the pixmap before the icon takes a copy.
        painter.end();
        heading_->setIconSize(size);
        heading_->setIcon(QIcon(picture));
    }
    setTextColor(heading_, colors.ink);
}
