/*
 * Turns a palette into the editor's fonts and text colours, and works out which ink can be read on
 * a highlight. EditorTheme::named picks the palette and copies its colours, and proseTheme hands
 * the same values on to the editor. The serif and mono faces come from one process-wide cache
 * guarded by a lock. The luminance formula at the end also serves the contrast checks of the
 * control colours.
 */
#include "theme/EditorTheme.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "theme/Palette.h"

namespace {

constexpr double bodySize = 18;
constexpr double headingScale[] = {1.6, 1.35, 1.15};

// Sizes are logical pixels, the unit every other metric of the app uses.
void setSize(QFont& font, double size) { font.setPixelSize(std::max(1, static_cast<int>(std::lround(size)))); }

QFont makeSerif(bool bold, bool italic, double size) {
    QFont font(quenbar::editor::bookFaceFamily());
    font.setStyleHint(QFont::Serif);
    setSize(font, size);
    if (bold) font.setBold(true);
    if (italic) font.setItalic(true);
    return font;
}

// Set at 88% of the asked size, rounded: 18 gives 15.84, so 16 pixels.
QFont makeMono(bool bold, bool italic, double size) {
    QFont font(quenbar::editor::fixedPitchFamily());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setSize(font, std::round(size * 0.88));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    if (italic) font.setItalic(true);
    return font;
}

// Whole sizes get a decimal part, so 18 becomes "18.0" in the cache key.
QString sizeText(double size) {
    QString text = QString::number(size, 'g', 15);
    if (!text.contains('.') && !text.contains('e')) text += QStringLiteral(".0");
    return text;
}

// The key tells faces apart only by `family`, so each `make` function needs a family text of its
// own. References stay valid because a std::map never moves its entries and none is erased here.
// `make` runs with the lock held and must not call back into this function, or it would deadlock.
const QFont& cachedFont(const char* family, bool bold, bool italic, double size, QFont (*make)(bool, bool, double)) {
    static std::mutex lock;
    static std::map<QString, QFont> fonts;
    const QString key = QStringLiteral("%1 %2 %3 %4")
                            .arg(QLatin1String(family), sizeText(size), bold ? "true" : "false", italic ? "true" : "false");
    std::lock_guard guard(lock);
    auto found = fonts.find(key);
    if (found == fonts.end()) found = fonts.emplace(key, make(bold, italic, size)).first;
    return found->second;
}

// Undoes the sRGB gamma of one component from 0 to 1, as luminance must be summed from linear
// light.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

EditorTheme EditorTheme::named(const QString& name) {
    const bool sepia = name == QStringLiteral("sepia");
    const bool dark = name == QStringLiteral("dark");
    const Palette& palette = sepia ? Palette::sepia() : dark ? Palette::dark() : Palette::light();
    // A copy, so the alpha set next leaves the shared palette untouched.
    QColor commentTint = palette.warningBorder;
    commentTint.setAlphaF(0.7);
    return EditorTheme{
        sepia ? QStringLiteral("sepia") : dark ? QStringLiteral("dark") : QStringLiteral("light"),
        serif(false, false, bodySize),
        palette.ink,
        palette.muted,
        palette.link,
        palette.hlSelected,
        commentTint,
        palette.border,
        palette.bgCanvas,
    };
}

// Matched to ProseTheme's fields by position, so the order here must follow that struct.
quenbar::editor::ProseTheme EditorTheme::proseTheme() const {
    return {name, bodyFont, ink, muted, link, highlight, commentTint, rule, background};
}

const QFont& EditorTheme::serif(bool bold, bool italic, double size) {
    return cachedFont("serif", bold, italic, size, makeSerif);
}

const QFont& EditorTheme::mono(bool bold, bool italic, double size) {
    return cachedFont("mono", bold, italic, size, makeMono);
}

// Levels 1 to 3 give 28.8, 24.3 and 20.7; level 0 and anything deeper fall back to the body's 18.
double EditorTheme::headingSize(unsigned level) const {
    if (level >= 1 && level <= 3) return bodySize * headingScale[level - 1];
    return bodySize;
}

// A translucent highlight is first blended over the theme background, since that blend is what the
// reader sees behind the text. The wanted colour is kept if it reaches 4.5:1 there, or if any of
// the colours is invalid.
QColor EditorTheme::readableInk(const QColor& highlightColor, const QColor& textColor) const {
    const QColor high = highlightColor.toRgb();
    const QColor base = background.toRgb();
    const QColor text = textColor.toRgb();
    if (!high.isValid() || !base.isValid() || !text.isValid()) return textColor;
    const double a = high.alphaF();
    auto over = [a](double under, double top) { return under * (1 - a) + top * a; };
    const double lh = relativeLuminance(over(base.redF(), high.redF()), over(base.greenF(), high.greenF()),
                                        over(base.blueF(), high.blueF()));
    const double lt = relativeLuminance(text.redF(), text.greenF(), text.blueF());
    if ((std::max(lh, lt) + 0.05) / (std::min(lh, lt) + 0.05) >= 4.5) return textColor;
    // Black has luminance 0 and white 1, which leaves these short forms of the contrast ratio. At
    // lh 0.5 black gives 11 and white about 1.9, so black wins; the choice flips near lh 0.18.
    const double withBlack = (lh + 0.05) / 0.05;
    const double withWhite = 1.05 / (lh + 0.05);
    return withBlack >= withWhite ? QColor(Qt::black) : QColor(Qt::white);
}

double relativeLuminance(double red, double green, double blue) {
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}
