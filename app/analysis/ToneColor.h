#pragma once
// The palette colour that bears a report tone's name.

#include <QColor>

#include <quenbar/records.h>

#include "theme/Palette.h"

using PaletteRole = QColor Palette::*;

PaletteRole toneRole(quenbar::Tone tone);
QColor toneColor(quenbar::Tone tone);
