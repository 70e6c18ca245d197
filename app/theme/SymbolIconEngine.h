#pragma once
// A symbol's icon that draws each of its 1× and 2× pictures only when a screen first asks
// for it, so a normal-density screen never pays for the twice-size one. Every request is
// answered as by an icon holding both pictures, pixmaps added later included.

#include <QColor>
#include <QIconEngine>
#include <QPixmap>
#include <QString>
#include <vector>

namespace icons {

class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(const QString& symbol, const QColor& color, int pixelSize, Qt::LayoutDirection direction);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;

private:
    struct Entry {
        QSize size;  // in device pixels
        qreal scale;
        QIcon::Mode mode;
        QIcon::State state;
        QPixmap picture;  // a symbol picture stays null until it is first asked for
    };

    Entry* tryMatch(const QSize& size, qreal scale, QIcon::Mode mode, QIcon::State state);
    Entry* bestMatch(const QSize& size, qreal scale, QIcon::Mode mode, QIcon::State state);
    const QPixmap& picture(Entry& entry);

    QString symbol_;
    QColor color_;
    int pixelSize_;
    // Taken when the icon is made, as the pictures drawn then would have been.
    Qt::LayoutDirection direction_;
    std::vector<Entry> entries_;
};

}  // namespace icons
