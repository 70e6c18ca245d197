#pragma once
// The writer's theme: follow the system, light, sepia or dark.

#include <QString>
#include <array>
#include <optional>

#include "theme/Palette.h"

enum class ThemeChoice { system, light, sepia, dark };
enum class ColorScheme { light, dark };

namespace themechoice {

inline constexpr std::array<ThemeChoice, 4> allCases{ThemeChoice::system, ThemeChoice::light, ThemeChoice::sepia,
                                                     ThemeChoice::dark};

QString rawValue(ThemeChoice choice);
// Anything but the four raw values, exactly as written, reads as system.
ThemeChoice fromRawValue(const QString& raw);
QString title(ThemeChoice choice);
const Palette& palette(ThemeChoice choice, ColorScheme scheme);
std::optional<ColorScheme> preferredColorScheme(ThemeChoice choice);
QString editorThemeName(ThemeChoice choice, ColorScheme scheme);

}  // namespace themechoice
