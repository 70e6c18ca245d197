/*
 * Draws a vertical rail of tiles, one per panel, above a help tile that stays at the bottom.
 * RailTile measures and paints, RailButton adds the panel and its open state, and ToolRail
 * rebuilds the buttons when the list changes and otherwise only updates that state. A click leaves
 * as togglePanel() without changing the checked state; the new state comes in through
 * setOpenPanel(). The help menu is built on demand from the last help context set.
 */
#include "navigation/ToolRail.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

namespace {

constexpr int symbolHeight = 19;
constexpr int symbolSize = 15;
constexpr int labelGap = 3;
constexpr int verticalInset = 7;
constexpr qreal cornerRadius = 9;

// Built on first use rather than at static initialisation, and shared by sizeHint() and
// paintEvent() so that measured and painted text agree.
const QFont& labelFont() {
    static const QFont font = Font::system(10, QFont::Medium);
    return font;
}

}  // namespace

RailTile::RailTile(QString symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this, [this] { update(); });
}

RailButton::RailButton(quenbar::RailPanel panel, bool open, QWidget* parent)
    : RailTile(ToolRail::railSymbol(panel), QString::fromStdString(quenbar::bindings::railPanelTitle(panel)), parent),
      panel_(panel) {
    // Checked stands for the selected trait of the open panel.
    setCheckable(true);
    setChecked(open);
    // The tour points at the ways into the book chat and into writer tools of one's own.
    if (panel == quenbar::RailPanel::copilot) setObjectName(QStringLiteral("quenbar-tour-copilot-toggle"));
    if (panel == quenbar::RailPanel::tools) setObjectName(QStringLiteral("quenbar-tour-build-tool-entry"));
}

void RailButton::setOpen(bool open) {
    if (open == isChecked()) return;
    setChecked(open);
    update();
}

// The insets, symbol and gap give 2 * 7 + 19 + 3 = 36, so a font height of 12 makes a tile 48
// high. paintEvent() places its parts from the same constants.
QSize RailTile::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(text()), 2 * verticalInset + symbolHeight + labelGap + metrics.height()};
}

// The button takes the rail's inner width; a long label truncates rather than widening it.
QSize RailTile::minimumSizeHint() const { return {0, sizeHint().height()}; }

void RailTile::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    const bool open = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // Open wins over hover: an open tile keeps its surface fill under the pointer. A tile that is
    // neither gets no fill, so the rail shows through.
    if (open)
        painter.fillPath(shape, colors.surface);
    else if (hovering_)
        painter.fillPath(shape, colors.bg);
    if (open) {
        QPainterPath outline;
        // A stroke is centred on its path, so half a pixel of inset keeps the 1-wide border inside
        // the tile, and the radius shrinks by the same amount to keep the corners parallel. The
        // 2-wide focus ring below is inset by 1 for the same reason.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
        painter.strokePath(outline, QPen(colors.border, 1));
    }
    // A focus ring only once the keyboard has moved focus, as the platform does.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
        painter.strokePath(ring, QPen(colors.accent, 2));
    }
    const QColor ink = open || hovering_ ? colors.ink : colors.ink2;
    icons::draw(painter, QRectF(0, verticalInset, width(), symbolHeight), symbol_, ink, symbolSize);
    const QFontMetrics metrics(labelFont());
    const QRect labelBox(0, verticalInset + symbolHeight + labelGap, width(), metrics.height());
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, labelBox.width()));
}

void RailTile::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailTile::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ToolRail::ToolRail(QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)),
      help_(new RailTile(QStringLiteral("questionmark.circle"), uiText("Help"), this)) {
    setAccessibleName(uiText("Tools"));
    setFixedWidth(railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    column_->setContentsMargins(5, 8, 5, 8);
    column_->setSpacing(Space::hairline);
    // Keeps help at the foot; setRail() inserts its buttons above this stretch.
    column_->addStretch(1);
    help_->setObjectName(QStringLiteral("quenbar-tour-utility-tools"));
    help_->setToolTip(uiText("Help"));
    column_->addWidget(help_);
    connect(help_, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = helpMenu();
        // Opens the menu with its right edge at the tile's left edge: a tile at x 1000 and a
        // 180-wide menu give x 820. popup() returns at once, and the choice arrives later through
        // helpChosen().
        menu->popup(help_->mapToGlobal(QPoint(0, 0)) - QPoint(menu->sizeHint().width(), 0));
    });
    followTheme(this, [this] { update(); });
}

QMenu* ToolRail::helpMenu() {
    // Made afresh each time, so the entries follow the screen in view.
    if (helpMenu_) helpMenu_->deleteLater();
    // The rail is the parent, so the last menu dies with it, and the QPointer clears itself once
    // its menu is deleted.
    helpMenu_ = new QMenu(this);
    helpMenu_->setObjectName(QStringLiteral("rail-help-menu"));
    for (const quenbar::HelpItem& item : quenbar::bindings::helpMenu(quenbar::HelpSurface::bookPanel, helpContext_)) {
        // A separator asked for by the first item is dropped, so the menu does not start with one.
        if (item.separatorBefore && !helpMenu_->isEmpty()) helpMenu_->addSeparator();
        QAction* action = helpMenu_->addAction(QString::fromStdString(item.label));
        // Captures the item by value, since the list it comes from is gone once the loop ends.
        connect(action, &QAction::triggered, this, [this, item] { emit helpChosen(item); });
    }
    return helpMenu_;
}

// Buttons take indices 0 upwards in list order, ahead of the stretch and the help tile. Each
// starts from the stored open panel, so setRail() and setOpenPanel() may come in either order.
void ToolRail::setRail(const std::vector<quenbar::RailPanel>& rail) {
    if (rail == rail_) return;
    rail_ = rail;
    for (RailButton* button : buttons_) delete button;
    buttons_.clear();
    int at = 0;
    for (quenbar::RailPanel panel : rail_) {
        auto* button = new RailButton(panel, openPanel_ == panel, this);
        connect(button, &RailButton::clicked, this, [this, panel] { emit togglePanel(panel); });
        column_->insertWidget(at++, button);
        buttons_.append(button);
    }
}

void ToolRail::setOpenPanel(std::optional<quenbar::RailPanel> panel) {
    if (panel == openPanel_) return;
    openPanel_ = panel;
    // An empty optional equals no panel, so every button closes when none is open.
    for (RailButton* button : buttons_) button->setOpen(openPanel_ == button->panel());
}

void ToolRail::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), colors.bgSunken);
    painter.fillRect(QRect(0, 0, 1, height()), colors.border);
}

QString ToolRail::railSymbol(quenbar::RailPanel panel) {
    switch (panel) {
        case quenbar::RailPanel::outline: return QStringLiteral("list.bullet");
        case quenbar::RailPanel::bible: return QStringLiteral("book");
        case quenbar::RailPanel::research: return QStringLiteral("globe");
        case quenbar::RailPanel::comments: return QStringLiteral("bubble.left");
        case quenbar::RailPanel::history: return QStringLiteral("clock.arrow.circlepath");
        case quenbar::RailPanel::copilot: return QStringLiteral("sparkles");
        case quenbar::RailPanel::continuity: return QStringLiteral("shield");
        case quenbar::RailPanel::tools: return QStringLiteral("wrench.and.screwdriver");
    }
    return {};
}
