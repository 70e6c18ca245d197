/*
 * Resolves the editor's font families, builds its fonts and computes its colours. Each family is
 * looked up among the installed fonts on first use and then kept in a function static. serifFont
 * and monoFont turn a request into a text key and share one mutex-guarded cache, which calls the
 * matching maker on a miss. Heading sizes and highlight contrast are plain arithmetic on the theme
 * passed in.
 */
#include "ProseTheme.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <cmath>

namespace quenbar::editor {

namespace {

// Sizes are written with 12 significant digits, and whole ones gain ".0": regular serif at 18
// becomes "serif 18.0 false false".
QString cacheKey(const char* family, bool bold, bool italic, double size) {
    QString sizeText = QString::number(size, 'g', 12);
    if (!sizeText.contains(u'.') && !sizeText.contains(u'e')) sizeText += QStringLiteral(".0");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(family), sizeText, bold ? QStringLiteral("true") : QStringLiteral("false"),
             italic ? QStringLiteral("true") : QStringLiteral("false"));
}

// Fonts are made once per request and shared; typing asks for the same few again and again.
QFont cachedFont(const QString& key, QFont (*make)(bool, bool, double), bool bold, bool italic, double size) {
    static QMutex lock;
    static QHash<QString, QFont> cache;
    // Held while make runs too, so two threads asking for a new key build it once. The mutex is
    // not recursive, so a maker must not come back through this function.
    QMutexLocker guard(&lock);
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    QFont font = make(bold, italic, size);
    cache.insert(key, font);
    return font;
}

// Advances of letters that differ most in a proportional face.
bool lettersShareOneAdvance(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('m'));
    for (QChar letter : QStringLiteral("iWl0."))
        if (!qFuzzyCompare(metrics.horizontalAdvance(letter), advance)) return false;
    // Zero widths compare as equal above, so a font that measures nothing is turned down here.
    return advance > 0;
}

QString firstInstalled(const QStringList& families) {
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family)) return family;
    return {};
}

QFont makeSerif(bool bold, bool italic, double size) {
    QFont font(bookFaceFamily());
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont makeMono(bool bold, bool italic, double size) {
    QFont font(fixedPitchFamily());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Code is set slightly smaller than the prose around it, in whole points: 18 gives 15.84,
    // hence 16.
    font.setPointSizeF(std::round(size * 0.88));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

// Undoes the sRGB transfer curve for one channel in 0 to 1, with a straight segment near black;
// 0.5 becomes about 0.214.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

QString bookFaceFamily() {
    // Packaged serif faces in the order they suit a manuscript.
    static const QString family = [] {
        QString found = firstInstalled({QStringLiteral("Georgia"), QStringLiteral("Charis SIL"),
                                        QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif"),
                                        QStringLiteral("Liberation Serif")});
        if (found.isEmpty()) {
            // With no listed face installed, Qt matches the generic name, and QFontInfo reports
            // the family it really chose.
            QFont serif;
            serif.setStyleHint(QFont::Serif);
            serif.setFamilies({QStringLiteral("serif")});
            found = QFontInfo(serif).family();
        }
        return found;
    }();
    return family;
}

QString fixedPitchFamily() {
    // Fontconfig's spacing flag is unreliable (some true monospaced faces lack it), so measure.
    static const QString family = [] {
        // The system's own fixed font is tried first, under its resolved family name.
        QStringList candidates{QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(),
                               QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("Noto Sans Mono")};
        for (const QString& candidate : candidates) {
            QFont font(candidate);
            font.setPointSize(12);
            // The family must exist before it is measured, because Qt quietly substitutes another
            // font for a missing one and the widths would be the substitute's.
            if (QFontDatabase::hasFamily(candidate) && lettersShareOneAdvance(font)) return candidate;
        }
        QFont font;
        font.setStyleHint(QFont::Monospace);
        font.setFamilies({QStringLiteral("monospace")});
        return QFontInfo(font).family();
    }();
    return family;
}

QFont serifFont(bool bold, bool italic, double size) {
    return cachedFont(cacheKey("serif", bold, italic, size), makeSerif, bold, italic, size);
}

QFont monoFont(bool bold, bool italic, double size) {
    return cachedFont(cacheKey("mono", bold, italic, size), makeMono, bold, italic, size);
}

double headingSize(const ProseTheme& theme, unsigned level) {
    static constexpr double scale[] = {1.6, 1.35, 1.15};
    double body = theme.bodySize();
    // The range test guards the table index, as level 0 would wrap around when 1 is subtracted. An
    // 18 point body gives 28.8, 24.3 and 20.7.
    return level >= 1 && level <= 3 ? body * scale[level - 1] : body;
}

// Channels run from 0 to 1. The weights add up to 1, so black gives 0 and white gives 1.
double relativeLuminance(double red, double green, double blue) {
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

QColor readableInk(const ProseTheme& theme, const QColor& highlight, const QColor& text) {
    if (!highlight.isValid() || !theme.background.isValid() || !text.isValid()) return text;
    QColor h = highlight.toRgb(), b = theme.background.toRgb(), t = text.toRgb();
    // A translucent highlight is seen mixed with the page, so contrast is measured against that
    // blend and not the raw highlight colour.
    double a = h.alphaF();
    double r = b.redF() * (1 - a) + h.redF() * a;
    double g = b.greenF() * (1 - a) + h.greenF() * a;
    double bl = b.blueF() * (1 - a) + h.blueF() * a;
    double lh = relativeLuminance(r, g, bl);
    double lt = relativeLuminance(t.redF(), t.greenF(), t.blueF());
    // This is the WCAG contrast ratio, lighter over darker, with 4.5 as the least for body text.
    // The 0.05 also keeps the divisor above zero.
    if ((std::max(lh, lt) + 0.05) / (std::min(lh, lt) + 0.05) >= 4.5) return text;
    // Compares black's contrast with white's and takes the larger, black on a tie. A blend of
    // luminance 0.214 gives 5.28 for black and 3.98 for white, so black is used.
    return (lh + 0.05) / 0.05 >= 1.05 / (lh + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

ProseTheme defaultProseTheme() {
    ProseTheme theme;
    theme.name = QStringLiteral("light");
    theme.bodyFont = serifFont(false, false, 18);
    theme.ink = QColor(17, 24, 39);
    theme.muted = QColor(107, 114, 128);
    theme.link = QColor(30, 64, 175);
    theme.highlight = QColor(253, 230, 138);
    theme.commentTint = QColor(254, 223, 137);
    // Must follow the assignment above, which sets an opaque colour.
    theme.commentTint.setAlphaF(0.7f);
    theme.rule = QColor(227, 230, 235);
    theme.background = QColor(255, 255, 255);
    return theme;
}

}  // namespace quenbar::editor
