#pragma once
// Drawing shared by the chapter views: the status colours, the capsule target
// bar, and small painting and colouring helpers.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

#include <quenbar/records.h>

#include "Palette.h"

struct StatusColors {
    QColor dot, pillText, pillFill, pillEdge;
    static StatusColors of(quenbar::ChapterStatus status, const Palette& palette);
};

QColor withAlpha(QColor color, qreal alpha);
void setTextColor(QWidget* widget, const QColor& color);
// The system font with a little extra letter spacing, for upper-case headings.
QFont trackedFont(int pixelSize, QFont::Weight weight, qreal tracking);

// A capsule of the track's colour with a fill across the given fraction of it.
class CapsuleBar : public QWidget {
    Q_OBJECT
public:
    CapsuleBar(int height, QWidget* parent = nullptr);
    void set(double fraction, QColor fill, QColor track);
    double fraction() const { return fraction_; }
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fraction_ = 0;
    QColor fill_, track_;
};

// A small square button showing one symbol; dimmed while disabled.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(QString symbol, int side, int symbolSize, QWidget* parent = nullptr);
    // The symbol's colour and the square's fill (invalid: none).
    void setColors(QColor symbol, QColor fill);
    qreal disabledOpacity = 0.3;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString symbol_;
    int symbolSize_;
    QColor color_, fill_;
};
