#pragma once
// The fonts and colours the prose editor draws with. The app maps its editor theme
// into this so the editor never depends on the app.

#include <QColor>
#include <QFont>
#include <QString>

namespace quenbar::editor {

struct ProseTheme {
    QString name = QStringLiteral("light");
    QFont bodyFont;
    QColor ink;
    QColor muted;
    QColor link;
    QColor highlight;
    QColor commentTint;
    QColor rule;
    QColor background;

    double bodySize() const { return bodyFont.pointSizeF() > 0 ? bodyFont.pointSizeF() : 18.0; }
};

// The book face: Georgia, else a packaged serif face, never the system sans.
QString bookFaceFamily();
// The code face: the first candidate whose Latin letters share one advance.
QString fixedPitchFamily();

// The serif body face and the monospaced code face, cached by family, traits and size.
QFont serifFont(bool bold, bool italic, double size);
QFont monoFont(bool bold, bool italic, double size);

// Point size of a heading: the body size scaled for levels 1 to 3, unchanged otherwise.
double headingSize(const ProseTheme& theme, unsigned level);

// The text colour to draw over a highlight: the given one while it stays readable,
// else black or white.
QColor readableInk(const ProseTheme& theme, const QColor& highlight, const QColor& text);
double relativeLuminance(double red, double green, double blue);

// The light theme with its default colours, used until the owner sets one.
ProseTheme defaultProseTheme();

}  // namespace quenbar::editor
