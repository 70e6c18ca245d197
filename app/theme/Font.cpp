/*
 * Builds the interface and book fonts at pixel sizes, which replace the point size of the system
 * font.
 */
#include "theme/Font.h"

#include <QFontDatabase>

namespace Font {

QFont system(int pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont serif(int pixelSize, QFont::Weight weight) {
    // Without Georgia the font system picks another serif face.
    QFont font(QStringLiteral("Georgia"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Built on the first call and then shared, so a system font changed later is not picked up here or
// in the two below.
const QFont& ui14() {
    static const QFont font = system(14);
    return font;
}

const QFont& ui13() {
    static const QFont font = system(13);
    return font;
}

const QFont& ui12() {
    static const QFont font = system(12);
    return font;
}

}  // namespace Font
