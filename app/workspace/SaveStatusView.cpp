/*
 * Paints a save state as a symbol with an optional short text beside it. The state and the compact
 * flag decide what is shown: both setters ignore an unchanged value and otherwise go through
 * refresh, which renews the tooltip, the accessible name, the size and the picture together.
 * Colours are read from the palette while painting, so a theme change needs only a repaint.
 */
#include "workspace/SaveStatusView.h"

#include <algorithm>

#include <QPainter>

#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

SaveStatusView::SaveStatusView(bool compact, QWidget* parent) : QWidget(parent), compact_(compact) {
    // One drawn row, so the symbol never reaches accessibility on its own.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
    followTheme(this, [this] { update(); });
}

void SaveStatusView::setState(SaveState state) {
    if (state_ == state) return;
    state_ = state;
    refresh();
}

void SaveStatusView::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    refresh();
}

QString SaveStatusView::symbol() const {
    switch (state_) {
        case SaveState::saved: return QStringLiteral("checkmark");
        case SaveState::unsaved: return QStringLiteral("arrow.triangle.2.circlepath");
        case SaveState::failed: return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

QColor SaveStatusView::symbolColor() const {
    const Palette& colors = currentPalette();
    switch (state_) {
        case SaveState::saved: return colors.success;
        case SaveState::unsaved: return colors.muted;
        case SaveState::failed: return colors.danger;
    }
    return colors.muted;
}

QString SaveStatusView::text() const { return textOf(state_); }

QString SaveStatusView::textOf(SaveState state) {
    switch (state) {
        case SaveState::saved: return uiText("Saved");
        case SaveState::unsaved: return uiText("Saving…");
        case SaveState::failed: return uiText("Not saved");
    }
    return {};
}

QColor SaveStatusView::textColor() const {
    return state_ == SaveState::failed ? currentPalette().danger : currentPalette().muted;
}

QFont SaveStatusView::textFont() const { return Font::system(textSize); }

// The fixed size policy makes this hint the row's width in a layout. With a longest text of 52
// points the full row is 11 + 4 + 52 = 67 wide in every state; a compact row is 11 wide until a
// save fails, then 15 plus the width of that text.
QSize SaveStatusView::sizeHint() const {
    const QFontMetrics metrics(textFont());
    int width = symbolSize;
    // With its text the row keeps the width of the longest state, so the header
    // does not move each time a save starts or ends.
    if (!compact_) {
        int longest = 0;
        for (SaveState state : {SaveState::saved, SaveState::unsaved, SaveState::failed})
            longest = std::max(longest, metrics.horizontalAdvance(textOf(state)));
        width += spacing + longest;
    } else if (showsText()) {
        width += spacing + metrics.horizontalAdvance(text());
    }
    return {width, std::max(symbolSize, metrics.height())};
}

void SaveStatusView::refresh() {
    const QString label = text();
    setAccessibleName(label);
    setToolTip(label);
    // A compact row changes its width when a save fails or recovers, so the layout has to ask for
    // the size again; update alone would repaint at the old width.
    updateGeometry();
    update();
}

void SaveStatusView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The symbol leads: on the right, right to left, with the text beside it.
    const bool rtl = isRightToLeft();
    const QRectF symbolBox(rtl ? width() - symbolSize : 0, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
    QFont symbolFont = icons::font(symbolSize);
    symbolFont.setBold(true);
    // Without the icon font, or a ligature for the symbol, only the symbol is skipped: its room
    // stays empty and the text keeps its place.
    if (icons::loadFont() && !icons::ligature(symbol()).isEmpty()) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(symbolFont);
        painter.setPen(symbolColor());
        painter.drawText(symbolBox, Qt::AlignCenter, icons::ligature(symbol()));
    }
    if (!showsText()) return;
    painter.setFont(textFont());
    painter.setPen(textColor());
    // The text gets what the symbol and the gap leave: from 15 to the right edge, or from 0 to
    // width() - 15 when right to left.
    painter.drawText(QRectF(rtl ? 0 : symbolSize + spacing, 0, width() - symbolSize - spacing, height()),
                     Qt::AlignLeading | Qt::AlignVCenter, text());
}
