#include "navigation/ToolRail.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

namespace {

constexpr int symbolHeight = 19;
constexpr int symbolSize = 15;
constexpr int labelGap = 3;
constexpr int verticalInset = 7;
constexpr qreal cornerRadius = 9;

const QFont& labelFont() {
    static const QFont font = Font::system(10, QFont::Medium);
    return font;
}

}  // namespace

RailButton::RailButton(quenbar::RailPanel panel, bool open, QWidget* parent)
    : QAbstractButton(parent), panel_(panel) {
    const QString label = QString::fromStdString(quenbar::bindings::railPanelTitle(panel));
    setText(label);
    setAccessibleName(label);
    // Checked stands for the selected trait of the open panel.
    setCheckable(true);
    setChecked(open);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this, [this] { update(); });
}

void RailButton::setOpen(bool open) {
    if (open == isChecked()) return;
    setChecked(open);
    update();
}

QSize RailButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(text()), 2 * verticalInset + symbolHeight + labelGap + metrics.height()};
}

// The button takes the rail's inner width; a long label truncates rather than widening it.
QSize RailButton::minimumSizeHint() const { return {0, sizeHint().height()}; }

void RailButton::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    const bool open = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (open)
        painter.fillPath(shape, colors.surface);
    else if (hovering_)
        painter.fillPath(shape, colors.bg);
    if (open) {
        QPainterPath outline;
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
    icons::draw(painter, QRectF(0, verticalInset, width(), symbolHeight), ToolRail::railSymbol(panel_), ink,
                            symbolSize);
    const QFontMetrics metrics(labelFont());
    const QRect labelBox(0, verticalInset + symbolHeight + labelGap, width(), metrics.height());
    painter.setFont(labelFont());
    painter.setPen(ink);
    painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text(), Qt::ElideRight, labelBox.width()));
}

void RailButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ToolRail::ToolRail(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    setAccessibleName(uiText("Tools"));
    setFixedWidth(railWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    column_->setContentsMargins(5, 8, 5, 8);
    column_->setSpacing(2);
    column_->addStretch(1);
    followTheme(this, [this] { update(); });
}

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
