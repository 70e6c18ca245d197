/*
 * Draws one tool as a button that opens it, with a pin button when the tile has a pin tooltip.
 * Clicks change nothing here: they emit the screen id or tool id for the owner to act on. The tile
 * is fixed at construction, so a changed pin state needs a new view.
 */
#include "planning/ToolTileView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "controls/ButtonStyles.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

// The core's tooltip of an unpinned tool once its grid holds 12 pins.
constexpr const char* pinLimitTooltip = "Pin limit reached (12)";

QString text(const std::optional<std::string>& value) {
    return QString::fromStdString(value.value_or(std::string()));
}

// "pin": the icon font has only the filled pin, so the unpinned one is its outline.
QIcon outlinedPin(const QColor& color, int size) {
    QIcon result;
    // Without the icon font the result is an empty icon.
    if (!icons::loadFont()) return result;
    // One picture each for normal and double density: size 16 gives 16 and 32 pixels a side. The
    // pixel ratio lets both be drawn in the same coordinates.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap picture(QSize(size, size) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = icons::font(size);
        QPainterPath glyph;
        glyph.addText(0, 0, font, icons::ligature(QStringLiteral("pin.fill")));
        // The text is laid on a baseline at 0, so the glyph sits mostly above the picture until it
        // is centred. A box from (0, -14) to (12, 0) at size 16 has its centre at (6, -7) and
        // moves by (2, 15).
        const QRectF box = glyph.boundingRect();
        glyph.translate(size / 2.0 - box.center().x(), size / 2.0 - box.center().y());
        painter.strokePath(glyph, QPen(color, 1.2));
        result.addPixmap(picture);
    }
    return result;
}

}  // namespace

ToolTileView::ToolTileView(quenbar::ToolTile tile, QWidget* parent) : QWidget(parent), tile_(std::move(tile)) {
    setObjectName(QString::fromStdString("tool-tile-" + tile_.id));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::xs);

    open_ = new StyledButton(ButtonKind::secondary, QString::fromStdString(tile_.label), this);
    open_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Narrower than its label's width, so a narrowing grid can drop a column.
    open_->setMinimumWidth(60);
    open_->setEnabled(!tile_.unavailable);
    // The reason a tool is unavailable comes before its description. The label is the last resort,
    // and helps when the button is too narrow to show it whole.
    open_->setToolTip(tile_.unavailable     ? text(tile_.unavailable)
                      : tile_.description ? text(tile_.description)
                                          : QString::fromStdString(tile_.label));
    connect(open_, &QAbstractButton::clicked, this, [this] { emit openRequested(tile_.screenId); });
    row->addWidget(open_, 1, Qt::AlignVCenter);

    if (tile_.pinTooltip) {
        pin_ = new QToolButton(this);
        pin_->setAutoRaise(true);
        pin_->setCursor(Qt::PointingHandCursor);
        pin_->setIconSize(QSize(16, 16));
        pin_->setAccessibleName(text(tile_.pinTooltip));
        pin_->setToolTip(text(tile_.pinTooltip));
        // The limit is recognised by the tooltip's text alone, so the constant must match the
        // core's wording exactly or the button stays enabled.
        pin_->setEnabled(*tile_.pinTooltip != pinLimitTooltip);
        connect(pin_, &QToolButton::clicked, this, [this] { emit pinRequested(tile_.id); });
        row->addWidget(pin_, 0, Qt::AlignVCenter);
    }
    followTheme(this, [this] { restyle(); });
}

void ToolTileView::restyle() {
    if (!pin_) return;
    const Palette& palette = currentPalette();
    QColor color = tile_.pinned ? palette.accent : palette.muted;
    // Runs after the enabled state is set in the constructor, since a disabled pin is drawn at 40
    // percent opacity.
    if (!pin_->isEnabled()) color.setAlphaF(0.4);
    pin_->setIcon(tile_.pinned ? icons::icon(QStringLiteral("pin.fill"), color, 16) : outlinedPin(color, 16));
}
