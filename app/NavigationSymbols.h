#pragma once
// Symbols drawn by the navigation controls: the shared icon table plus the few
// names it lacks, painted straight into the control with the icon font.

#include <QColor>
#include <QRectF>
#include <QString>
#include <utility>
#include <vector>

class QPainter;

namespace navigationsymbols {

// Symbol name to the icon font's ligature, for the names the shared table lacks.
const std::vector<std::pair<QString, QString>>& table();
// The ligature of a symbol from either table; empty for an unknown one.
QString ligature(const QString& symbol);
// Draws the symbol centred in the box; an unknown symbol draws nothing.
void draw(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& color, int pixelSize);

}  // namespace navigationsymbols
