#pragma once
// The thin capsule bar of the chapter views: a track across the whole width and a fill
// for the fraction, clamped to 0..1. Colours are palette roles, so the bar follows the theme;
// on dark and with increased contrast the track stands 3:1 off whatever it sits on.

#include <QColor>
#include <QWidget>

#include "theme/Palette.h"

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    using Role = QColor Palette::*;

    ProgressBar(double fraction, Role fill, Role track, int height, QWidget* parent = nullptr);

    double fraction() const { return fraction_; }
    void setFraction(double fraction);
    void setFill(Role fill);
    // Width of the fill for a bar this wide: none for 0 or less, all of it for 1 or more.
    static qreal fillWidth(double fraction, qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    Role fill_;
    Role track_;
};
