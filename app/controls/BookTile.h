#pragma once
// A square placeholder cover: the book's first letter on a colour picked from its id.

#include <QString>
#include <QWidget>
#include <cstdint>

#include "theme/Palette.h"

class BookTile : public QWidget {
    Q_OBJECT
public:
    BookTile(const QString& bookId, const QString& title, int size, QWidget* parent = nullptr);

    void setBook(const QString& bookId, const QString& title);

    // h = h × 31 + byte over the UTF-8 bytes, wrapping; the same book keeps its colour across launches.
    static uint32_t stableHash(const QString& text);
    static QColor tileColor(const Palette& palette, const QString& bookId);
    // The title's first letter upper-cased, or "Q" when it has none.
    static QString letter(const QString& title);

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString bookId_;
    QString title_;
    int size_;
};
