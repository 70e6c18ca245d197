#pragma once
// One book of a series card: its number, title, words, the move arrows and the remove
// button. The row drags as its book id in plain text and takes plain-text drops.

#include <QPoint>
#include <QWidget>
#include <functional>

#include <quenbar/records.h>

class QToolButton;

class SeriesBookRow : public QWidget {
    Q_OBJECT
public:
    // Answers whether a drop of these texts was taken.
    using Drop = std::function<bool(const QStringList& texts)>;

    SeriesBookRow(const quenbar::SeriesBook& book, bool first, bool last, Drop drop, QWidget* parent = nullptr);

    const quenbar::SeriesBook& book() const { return book_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void openBook();
    void moveUp();
    void moveDown();
    void remove();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    quenbar::SeriesBook book_;
    Drop drop_;
    QToolButton* up_;
    QToolButton* down_;
    QPoint pressedAt_;
    bool pressed_ = false;
};
