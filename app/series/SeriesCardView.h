#pragma once
// One series of the list: its title with the way to its page, description, counts, its
// books in order, the menu of books to add and the delete button.

#include <QFrame>
#include <QList>

#include <quenbar/records.h>

class QToolButton;
class SeriesBookRow;
class SeriesLibrary;

class SeriesCardView : public QFrame {
    Q_OBJECT
public:
    // Keeps its own copy: the screen's record is replaced by the reload a change makes.
    SeriesCardView(const quenbar::SeriesCard& card, SeriesLibrary& screen, QWidget* parent = nullptr);

    const quenbar::SeriesCard& card() const { return card_; }
    const QList<SeriesBookRow*>& rows() const { return rows_; }
    // Absent when no book can be added.
    QToolButton* addMenu() const { return add_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quenbar::SeriesCard card_;
    QList<SeriesBookRow*> rows_;
    QToolButton* add_ = nullptr;
};
