#pragma once
// Drawing shared by the chapter views: the status colours, the symbol button,
// and small colouring helpers.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

#include <quenbar/records.h>

#include "theme/Palette.h"

struct StatusColors {
    QColor dot, pillText, pillFill, pillEdge;
    static StatusColors of(quenbar::ChapterStatus status, const Palette& palette);
};

QColor withAlpha(QColor color, qreal alpha);
// The system font with a little extra letter spacing, for upper-case headings.
QFont trackedFont(int pixelSize, QFont::Weight weight, qreal tracking);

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
