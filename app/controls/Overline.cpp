/*
 * Turns a label into a small spaced heading; the text is upper-cased in the constructor alone, so
 * a later setText shows its text as given.
 */
#include "controls/Overline.h"

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

Overline::Overline(const QString& text, QWidget* parent) : QLabel(text.toUpper(), parent) {
    QFont font = Font::system(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(font);
    followTheme(this, [this] {
        // Starting from the label's own palette leaves its other roles unchanged.
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, currentPalette().muted);
        setPalette(colors);
    });
}
