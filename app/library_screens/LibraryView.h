#pragma once
// The home of the writer's library: the header, the continue-writing row, the
// search field and the books as a grid of cards (or the empty-library panel).
// It shows what the model's book list and home record say and keeps no state.

#include <QList>
#include <QScrollArea>

class GettingStartedCard;
class LibraryModel;
class QLineEdit;
class QVBoxLayout;

class LibraryView : public QScrollArea {
    Q_OBJECT
public:
    explicit LibraryView(LibraryModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    QWidget* header();
    QWidget* continueRow();
    QWidget* grid();

    LibraryModel& model_;
    QVBoxLayout* column_;
    QLineEdit* search_;
    // Kept across reloads: it fetches its own card and remembers whether it is open.
    GettingStartedCard* gettingStarted_;
    QList<QWidget*> parts_;
};
