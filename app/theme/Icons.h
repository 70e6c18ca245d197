#pragma once
// Symbol names, as the screens and core records use them, drawn with the
// Material Icons font in a palette colour.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

class QPainter;

namespace icons {

inline const QString fontFamily = QStringLiteral("Material Icons");

// Loads the icon font from the system's font folders; true once it is available.
bool loadFont();

// The font's ligature name for a symbol name, or an empty text for an unknown symbol.
QString ligature(const QString& symbol);
const std::vector<std::pair<QString, QString>>& table();
// Symbols that point along the line: right to left, they are drawn mirrored.
bool followsReadingDirection(const QString& symbol);

QFont font(int pixelSize);
// An unknown symbol gives a transparent picture of the same size.
QPixmap pixmap(const QString& symbol, const QColor& color, int pixelSize, qreal devicePixelRatio = 1.0);
// As drawn in the given layout direction, whatever the application's is now.
QPixmap pixmap(const QString& symbol, const QColor& color, int pixelSize, qreal devicePixelRatio,
               Qt::LayoutDirection direction);
// Its 1× and 2× pictures are drawn when a screen first asks for them.
QIcon icon(const QString& symbol, const QColor& color, int pixelSize = 16);
// Draws the symbol centred in the box; an unknown symbol draws nothing.
void draw(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& color, int pixelSize);

}  // namespace icons
