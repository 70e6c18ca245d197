/*
 * Maps a report's tone to a member of the palette, either as the role itself or as the colour that
 * role has in the current palette.
 */
#include "analysis/ToneColor.h"

#include "theme/Theme.h"

PaletteRole toneRole(quenbar::Tone tone) {
    using quenbar::Tone;
    switch (tone) {
        case Tone::accent: return &Palette::accent;
        case Tone::info: return &Palette::info;
        case Tone::success: return &Palette::success;
        case Tone::warning: return &Palette::warning;
        case Tone::danger: return &Palette::danger;
        case Tone::ai: return &Palette::ai;
        case Tone::muted: return &Palette::muted;
        case Tone::ink2: return &Palette::ink2;
        case Tone::ink: return &Palette::ink;
        case Tone::chart1: return &Palette::chart1;
        case Tone::chart2: return &Palette::chart2;
        case Tone::chart3: return &Palette::chart3;
        case Tone::chart4: return &Palette::chart4;
        case Tone::chart5: return &Palette::chart5;
        case Tone::chart6: return &Palette::chart6;
    }
    // Reached by a value outside the listed tones. Without a default label, compilers can warn
    // when a new tone has no case.
    return &Palette::ink;
}

// The result is a fixed colour, so callers ask again after a theme change.
QColor toneColor(quenbar::Tone tone) { return currentPalette().*toneRole(tone); }
