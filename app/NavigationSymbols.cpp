/*
 * Resolves a symbol name to an icon-font ligature, asking the shared table before the local one,
 * and paints it as text.
 */
#include "NavigationSymbols.h"

#include <QPainter>

#include "Icons.h"

namespace navigationsymbols {

const std::vector<std::pair<QString, QString>>& table() {
    static const std::vector<std::pair<QString, QString>> symbols{
        {"globe", "language"},
        {"paperplane", "send"},
    };
    return symbols;
}

QString ligature(const QString& symbol) {
    const QString shared = icons::ligature(symbol);
    if (!shared.isEmpty()) return shared;
    for (const auto& [name, glyph] : table())
        if (name == symbol) return glyph;
    return {};
}

void draw(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& color, int pixelSize) {
    const QString glyph = ligature(symbol);
    // An unknown name returns before the font is loaded. Without the font, a ligature such as
    // "send" would appear as ordinary letters.
    if (glyph.isEmpty() || !icons::loadFont()) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(icons::font(pixelSize));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, glyph);
    painter.restore();
}

}  // namespace navigationsymbols
