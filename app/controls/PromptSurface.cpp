/*
 * Paints a rounded panel in the palette's info colours, its outline chosen by the contrast setting
 * at each repaint. The theme callback also puts the ink colour into the widget's palette, from
 * which child widgets can inherit their text colour.
 */
#include "controls/PromptSurface.h"

#include <QPainter>
#include <QPainterPath>

#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr qreal radius = 9;

// Without an application theme the ordinary outline is used.
bool contrastOn() { return Theme::app() && Theme::app()->increasedContrast(); }

}  // namespace

PromptSurface::PromptSurface(QWidget* parent) : QFrame(parent) {
    followTheme(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, currentPalette().ink);
        colors.setColor(QPalette::Text, currentPalette().ink);
        setPalette(colors);
        update();
    });
}

PromptSurface::Outline PromptSurface::outline(const Palette& palette, bool increasedContrast) {
    QColor color = palette.info;
    if (!increasedContrast) color.setAlphaF(0.6);
    return {color, increasedContrast ? 2.0 : 1.0};
}

void PromptSurface::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    const Outline line = outline(colors, contrastOn());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke straddles its path, so moving in by half its width, 1 for a line of 2, keeps it
    // from being cut off at the widget's edge.
    const qreal inset = line.width / 2;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.fillPath(shape, colors.infoSoft);
    painter.strokePath(shape, QPen(line.color, line.width));
}
