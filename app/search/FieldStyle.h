#pragma once
// The text fields of the search sheets stand on the sheet's own background, so
// they draw their edge and fill from the palette in both looks.

#include <QString>

#include "theme/Palette.h"

inline QString searchFieldStyle(const Palette& colors) {
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; "
                          "padding: 4px 6px; } QLineEdit:focus { border-color: %4; }")
        .arg(colors.surface.name(QColor::HexArgb), colors.ink.name(QColor::HexArgb),
             colors.borderStrong.name(QColor::HexArgb), colors.accent.name(QColor::HexArgb));
}
