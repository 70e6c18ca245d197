/*
 * A timer that runs from show to hide advances an angle, and each repaint draws a quarter arc
 * there over a faint full circle.
 */
#include "controls/Spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

Spinner::Spinner(QWidget* parent, int size) : QWidget(parent) {
    setFixedSize(size, size);
    followTheme(this, [this] { update(); });
}

void Spinner::showEvent(QShowEvent*) { timer_.start(60, this); }

void Spinner::hideEvent(QHideEvent*) { timer_.stop(); }

void Spinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) return;
    angle_ = (angle_ + 30) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor track = currentPalette().muted;
    track.setAlphaF(0.25);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(box);
    painter.setPen(QPen(currentPalette().muted, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes the
    // arc turn clockwise: angle 30 starts at -480.
    painter.drawArc(box, -angle_ * 16, 90 * 16);
}
