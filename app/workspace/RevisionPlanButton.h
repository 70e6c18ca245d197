#pragma once
// The screen row's way into a book's revision plan: "Revision plan" with how many
// of the goal's steps are done, read once when the button is made for the book.
// A save changes the book's summary, and the row then makes a new button.

#include <QToolButton>

#include <quenbar/records.h>

class LibraryModel;

class RevisionPlanButton : public QToolButton {
    Q_OBJECT
public:
    RevisionPlanButton(LibraryModel& model, const quenbar::ProjectSummary& book, QWidget* parent = nullptr);

    // " · 2/4", or empty while the book has no plan that can be read.
    const QString& next() const { return next_; }

private:
    void readProgress();

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    QString next_;
};
