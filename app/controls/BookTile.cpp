/*
 * Paints a rounded square whose colour comes from a hash of the book's id and whose letter comes
 * from its title. Both are worked out at each paint, so a new book or palette needs nothing more
 * than an update().
 */
#include "controls/BookTile.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

BookTile::BookTile(const QString& bookId, const QString& title, int size, QWidget* parent)
    : QWidget(parent), bookId_(bookId), title_(title), size_(size) {
    setFixedSize(size, size);
    followTheme(this, [this] { update(); });
}

void BookTile::setBook(const QString& bookId, const QString& title) {
    bookId_ = bookId;
    title_ = title;
    update();
}

uint32_t BookTile::stableHash(const QString& text) {
    uint32_t hash = 0;
    // The cast keeps bytes above 127 from counting as negative where char is signed. "Ab" gives 65
    // × 31 + 98 = 2113, and 2113 % 6 = 1 picks chart2.
    for (char byte : text.toUtf8()) hash = hash * 31u + static_cast<uint8_t>(byte);
    return hash;
}

QColor BookTile::tileColor(const Palette& palette, const QString& bookId) {
    // The order matters: moving an entry changes the colour of existing books.
    const QColor colors[] = {palette.chart1, palette.chart2, palette.chart3,
                             palette.chart4, palette.chart5, palette.chart6};
    return colors[stableHash(bookId) % 6];
}

QString BookTile::letter(const QString& title) {
    // Walk whole characters, so a letter outside the basic plane and its marks stay together.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString character = title.mid(start, end - start);
        // The first code point decides for the whole character. Digits, spaces and punctuation are
        // passed over, so "1984: a novel" gives "A".
        const char32_t first = character.toUcs4().value(0);
        if (QChar::isLetter(first)) return character.toUpper();
        start = end;
    }
    return QStringLiteral("Q");
}

void BookTile::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size_, size_), 6, 6);
    painter.fillPath(shape, tileColor(colors, bookId_));
    // A tile of size 1 would halve to a font size of 0, hence the floor of 1.
    painter.setFont(Font::serif(std::max(1, size_ / 2), QFont::DemiBold));
    painter.setPen(colors.bg);
    painter.drawText(QRect(0, 0, size_, size_), Qt::AlignCenter, letter(title_));
}
