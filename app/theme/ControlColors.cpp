/*
 * Derives the colours of standard controls from a palette and keeps those that must stand out at a
 * minimum contrast. ControlColors::of decides whether strong contrast applies, then sends the
 * outline and track through strengthened, which walks a colour toward the ink until contrastRatio
 * is high enough. Everything is computed from the arguments, so nothing is shared between calls.
 */
#include "theme/ControlColors.h"

#include <algorithm>

#include "theme/EditorTheme.h"

namespace {

// The result is opaque: the alpha of both inputs is dropped. Share 0 gives `from`, 1 gives `to`.
QColor mix(const QColor& from, const QColor& to, double share) {
    auto blend = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(blend(from.redF(), to.redF()), blend(from.greenF(), to.greenF()),
                            blend(from.blueF(), to.blueF()));
}

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return relativeLuminance(rgb.redF(), rgb.greenF(), rgb.blueF());
}

// Judged by the background's luminance, not a theme name: 15, 14, 13 lies near 0.004, 244, 236,
// 221 near 0.84.
bool isDark(const Palette& palette) { return luminance(palette.bg) < 0.2; }

}  // namespace

double contrastRatio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Tries 21 mixes in steps of 5%, so the first that passes stays closest to the original. If even
// `toward` falls short, it is returned anyway, so the ratio is not guaranteed.
QColor strengthened(const QColor& color, const QColor& toward, std::initializer_list<QColor> backgrounds, double ratio) {
    auto enough = [&](const QColor& candidate) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&](const QColor& background) { return contrastRatio(candidate, background) >= ratio; });
    };
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = mix(color, toward, step / 20.0);
        if (enough(candidate)) return candidate;
    }
    return toward;
}

QColor trackColour(const Palette& p, const QColor& track, bool increasedContrast) {
    if (!isDark(p) && !increasedContrast) return track;
    return strengthened(track, p.ink, {p.bg, p.bgSunken, p.surface, p.surfaceRaised}, 3.0);
}

ControlColors ControlColors::of(const Palette& p, bool increasedContrast) {
    // The light themes keep their designed hairlines; on dark, and for increased contrast,
    // outlines and tracks must stand 3:1 off whatever they sit on.
    const bool strong = isDark(p) || increasedContrast;
    const auto backgrounds = {p.bg, p.bgSunken, p.surface, p.surfaceRaised};
    const QColor outline = strong ? strengthened(p.borderStrong, p.ink, backgrounds, 3.0) : p.borderStrong;
    const QColor track = trackColour(p, p.border, increasedContrast);
    QColor handle = p.muted;
    handle.setAlphaF(strong ? 0.85 : 0.55);
    QColor handleHover = p.ink2;
    handleHover.setAlphaF(0.8);
    // Values are matched to fields by position; as all are QColor, a swapped pair still compiles.
    return ControlColors{
        outline,
        mix(outline, p.ink, 0.35),
        p.accent,
        p.surface,
        p.bgSunken,
        p.surface,
        mix(p.surface, p.bgSunken, 0.6),
        p.bgSunken,
        p.accentSoft,
        track,
        p.accent,
        handle,
        handleHover,
        p.accentInk,
        p.ink,
        p.muted,
        p.surfaceRaised,
        p.accentSoft,
    };
}
