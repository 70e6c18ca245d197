/*
 * Draws symbols by writing a ligature name in the icon font, which shapes the whole word into one
 * glyph. A symbol name goes through the table to its ligature, and drawGlyph paints it for both
 * the pixmap and the direct drawing calls. The font is loaded on the first drawing that needs it.
 * Icons are handed to an engine together with the layout direction of the moment they are made.
 */
#include "theme/Icons.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

#include "theme/SymbolIconEngine.h"

namespace icons {

// The search runs once and its result is kept for the process, failure included: a font installed
// later is not noticed until restart.
bool loadFont() {
    static const bool loaded = [] {
        // Asked first, as it fills the font database: the file added next then comes last,
        // and the last registration of a face is the one drawn.
        const bool installed = QFontDatabase::hasFamily(fontFamily);
        // The package's TrueType file, named outright: the desktop also lists its WOFF2
        // copy, which would otherwise be unpacked at every start.
        const QString packaged =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        // addApplicationFont returns -1 on failure, in which case the steps below still get their
        // turn.
        if (QFile::exists(packaged) && QFontDatabase::addApplicationFont(packaged) >= 0) return true;
        if (installed) return true;
        // The last resort, as it walks the whole font tree; it stops at the first copy that loads.
        QDirIterator files(QStringLiteral("/usr/share/fonts"), {QStringLiteral("MaterialIcons-Regular.ttf")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            if (QFontDatabase::addApplicationFont(files.next()) >= 0) return true;
        return false;
    }();
    return loaded;
}

// Symbol name first, ligature second. Several symbols may share a glyph, as "pencil" and
// "pencil.line" both give "edit", but a repeated symbol name would be ignored after its first
// entry.
const std::vector<std::pair<QString, QString>>& table() {
    static const std::vector<std::pair<QString, QString>> symbols{
        {"1.circle", "looks_one"},
        {"2.circle", "looks_two"},
        {"3.circle", "looks_3"},
        {"arrow.down", "arrow_downward"},
        {"arrow.down.right.and.arrow.up.left", "close_fullscreen"},
        {"arrow.triangle.2.circlepath", "sync"},
        {"arrow.up", "arrow_upward"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"arrow.up.right", "north_east"},
        {"arrow.up.right.square", "open_in_new"},
        {"arrow.uturn.backward", "undo"},
        {"arrow.uturn.forward", "redo"},
        {"bold", "format_bold"},
        {"book", "book"},
        {"bubble.left", "chat_bubble_outline"},
        {"calendar", "calendar_today"},
        {"checklist", "checklist"},
        {"checkmark", "check"},
        {"checkmark.circle", "check_circle"},
        {"checkmark.shield", "verified_user"},
        {"chevron.down", "expand_more"},
        {"chevron.left", "chevron_left"},
        {"chevron.right", "chevron_right"},
        {"circle", "radio_button_unchecked"},
        {"circle.lefthalf.filled", "contrast"},
        {"clock", "schedule"},
        {"clock.arrow.circlepath", "history"},
        {"doc.on.doc", "content_copy"},
        {"ellipsis", "more_horiz"},
        {"ellipsis.circle", "pending"},
        {"exclamationmark.arrow.triangle.2.circlepath", "sync_problem"},
        {"exclamationmark.triangle", "warning"},
        {"externaldrive", "storage"},
        {"externaldrive.badge.checkmark", "backup"},
        {"gearshape", "settings"},
        {"globe", "language"},
        {"hammer", "build"},
        {"highlighter", "border_color"},
        {"icloud", "cloud"},
        {"italic", "format_italic"},
        {"key", "vpn_key"},
        {"laptopcomputer", "laptop"},
        {"largecircle.fill.circle", "radio_button_checked"},
        {"line.3.horizontal", "menu"},
        {"link", "link"},
        {"list.bullet", "format_list_bulleted"},
        {"lock", "lock"},
        {"magnifyingglass", "search"},
        {"map", "map"},
        {"mappin", "place"},
        {"minus", "horizontal_rule"},
        {"note.text", "sticky_note_2"},
        {"paperplane", "send"},
        {"paperplane.fill", "send"},
        {"party.popper.fill", "celebration"},
        {"pencil", "edit"},
        {"pencil.line", "edit"},
        {"person", "person"},
        {"person.crop.circle", "account_circle"},
        {"questionmark.circle", "help_outline"},
        {"pin.fill", "push_pin"},
        {"plus", "add"},
        {"point.3.connected.trianglepath.dotted", "device_hub"},
        {"scope", "gps_fixed"},
        {"shield", "shield"},
        {"slider.horizontal.3", "tune"},
        {"sparkles", "auto_awesome"},
        {"square.3.layers.3d", "layers"},
        {"square.and.arrow.down", "file_download"},
        {"star", "star_border"},
        {"star.fill", "star"},
        {"tag", "local_offer"},
        {"text.aligncenter", "format_align_center"},
        {"text.bubble", "comment"},
        {"text.magnifyingglass", "find_in_page"},
        {"text.quote", "format_quote"},
        {"text.viewfinder", "document_scanner"},
        {"timer", "timer"},
        {"trash", "delete"},
        {"underline", "format_underlined"},
        {"wrench.and.screwdriver", "build"},
        {"xmark", "close"},
    };
    return symbols;
}

// Only these four turn. Other sideways symbols, such as "arrow.up.right", look the same in both
// directions.
bool followsReadingDirection(const QString& symbol) {
    static const QStringList symbols{QStringLiteral("chevron.left"), QStringLiteral("chevron.right"),
                                     QStringLiteral("arrow.uturn.backward"), QStringLiteral("arrow.uturn.forward")};
    return symbols.contains(symbol);
}

QString ligature(const QString& symbol) {
    for (const auto& [name, glyph] : table())
        if (name == symbol) return glyph;
    return {};
}

// Without merging, Qt does not borrow characters missing here from another font.
QFont font(int pixelSize) {
    QFont result(fontFamily);
    result.setPixelSize(pixelSize);
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

namespace {

// Painter state is saved and restored around the drawing, so the caller's font, pen and transform
// survive.
void drawGlyph(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& color, int pixelSize,
               Qt::LayoutDirection direction) {
    const QString glyph = ligature(symbol);
    // Without the icon font the ligature would appear as a plain word, so nothing is drawn
    // instead.
    if (glyph.isEmpty() || !loadFont()) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    if (followsReadingDirection(symbol) && direction == Qt::RightToLeft) {
        // The glyphs point one way; "back" and "forward" turn with the layout.
        painter.translate(box.center().x() * 2, 0);
        // Together with the shift above, this maps x to twice the centre minus x, a mirror about
        // the box's own middle. For a box from 10 to 26 the centre is 18, so 10 lands on 26 and 26
        // on 10. In the other order the glyph would land outside the box.
        painter.scale(-1, 1);
    }
    painter.drawText(box, Qt::AlignCenter, glyph);
    painter.restore();
}

}  // namespace

// The picture holds device pixels but is drawn in logical ones: size 16 at ratio 2 gives 32 by 32
// pixels, still addressed as 0 to 16. The ratio must be set before the painter opens, as the
// painter takes its scale from it.
QPixmap pixmap(const QString& symbol, const QColor& color, int pixelSize, qreal devicePixelRatio,
               Qt::LayoutDirection direction) {
    QPixmap picture(QSize(pixelSize, pixelSize) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared first; this is also all that an
    // unknown symbol leaves.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawGlyph(painter, QRectF(0, 0, pixelSize, pixelSize), symbol, color, pixelSize, direction);
    return picture;
}

// Reads the application's direction at the time of the call, so a picture kept across a change of
// direction keeps its old orientation.
QPixmap pixmap(const QString& symbol, const QColor& color, int pixelSize, qreal devicePixelRatio) {
    return pixmap(symbol, color, pixelSize, devicePixelRatio, QGuiApplication::layoutDirection());
}

void draw(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& color, int pixelSize) {
    drawGlyph(painter, box, symbol, color, pixelSize, QGuiApplication::layoutDirection());
}

QIcon icon(const QString& symbol, const QColor& color, int pixelSize) {
    // Without a picture to hold the icon stays null, as one holding empty pixmaps is.
    if (pixelSize <= 0) return {};
    // QIcon takes ownership of the engine. The direction is fixed here, so icons must be made
    // again after the layout direction changes.
    return QIcon(new SymbolIconEngine(symbol, color, pixelSize, QGuiApplication::layoutDirection()));
}

}  // namespace icons
