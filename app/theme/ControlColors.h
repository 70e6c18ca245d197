#pragma once
// The colours the app's style draws standard controls in, derived from one palette.

#include <QColor>
#include <initializer_list>

#include "theme/Palette.h"

struct ControlColors {
    QColor outline;
    QColor outlineHover;
    QColor focus;
    QColor field;
    QColor fieldDisabled;
    QColor button;
    QColor buttonHover;
    QColor buttonPressed;
    QColor chosen;
    QColor track;
    QColor fill;
    QColor handle;
    QColor handleHover;
    QColor mark;
    QColor ink;
    QColor disabledInk;
    QColor menu;
    QColor menuHover;

    static ControlColors of(const Palette& palette, bool increasedContrast);
};

// A bar's track colour: as designed on the light themes, and 3:1 off every background
// on dark and with increased contrast.
QColor trackColour(const Palette& palette, const QColor& track, bool increasedContrast);

// The contrast ratio of two opaque colours, from 1 to 21.
double contrastRatio(const QColor& first, const QColor& second);

// The colour moved toward `toward` in small steps until it reaches `ratio` against every background.
QColor strengthened(const QColor& color, const QColor& toward, std::initializer_list<QColor> backgrounds, double ratio);
