#include "planning/ToolTileView.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "controls/ButtonStyles.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

// The core's tooltip of an unpinned tool once its grid holds 12 pins.
constexpr const char* pinLimitTooltip = "Pin limit reached (12)";

QString text(const std::optional<std::string>& value) {
    return QString::fromStdString(value.value_or(std::string()));
}

}  // namespace

ToolTileView::ToolTileView(quenbar::ToolTile tile, QWidget* parent) : QWidget(parent), tile_(std::move(tile)) {
    setObjectName(QString::fromStdString("tool-tile-" + tile_.id));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    open_ = new StyledButton(ButtonKind::secondary, QString::fromStdString(tile_.label), this);
    open_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Narrower than its label's width, so a narrowing grid can drop a column.
    open_->setMinimumWidth(60);
    open_->setEnabled(!tile_.unavailable);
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
        pin_->setEnabled(*tile_.pinTooltip != pinLimitTooltip);
        connect(pin_, &QToolButton::clicked, this, [this] { emit pinRequested(tile_.id); });
        row->addWidget(pin_, 0, Qt::AlignVCenter);
    }
    followTheme(this, [this] { restyle(); });
}

void ToolTileView::restyle() {
    if (!pin_) return;
    // The icon font has one pin, so the state shows in its colour: the accent when
    // pinned, muted when not.
    const Palette& palette = currentPalette();
    QColor color = tile_.pinned ? palette.accent : palette.muted;
    if (!pin_->isEnabled()) color.setAlphaF(0.4);
    pin_->setIcon(icons::icon(QStringLiteral("pin.fill"), color, 16));
}
