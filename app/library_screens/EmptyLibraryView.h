#pragma once
// The panel the library home shows in place of the book grid while the library
// has no books: a welcome and the ways to a first book.

#include <QWidget>

class LibraryModel;

class EmptyLibraryView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyLibraryView(LibraryModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
