/*
 * Fills one shared path, scaled to the widget, in the text colour of the widget's own palette, so
 * a colour set on a parent can reach it.
 */
#include "controls/QuenbarMark.h"

#include <QPainter>

#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

const QPainterPath& QuenbarMark::shape() {
    static const QPainterPath path = [] {
        // A ring for the bowl of the Q, its tail cut as a pen nib.
        QPainterPath ring;
        ring.addEllipse(QPointF(11, 11), 9, 9);
        QPainterPath hole;
        // Radii of 9 and 5.6 leave a ring 3.4 thick.
        hole.addEllipse(QPointF(11, 11), 5.6, 5.6);
        QPainterPath nib;
        nib.moveTo(12.2, 14.6);
        nib.lineTo(15.0, 11.8);
        nib.lineTo(22.6, 19.4);
        nib.quadTo(23.2, 22.6, 20.0, 22.0);
        nib.closeSubpath();
        // The hole is cut before the nib is added, since the nib reaches into the hole and would
        // lose that part otherwise.
        return ring.subtracted(hole).united(nib);
    }();
    return path;
}

QuenbarMark::QuenbarMark(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    followTheme(this, [this] { update(); });
}

void QuenbarMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A size of 48 doubles the grid.
    painter.scale(size_ / 24.0, size_ / 24.0);
    painter.fillPath(shape(), palette().color(QPalette::WindowText));
}
