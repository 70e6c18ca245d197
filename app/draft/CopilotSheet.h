#pragma once
// The copilot sheet of the chapter editor: the book chat for the selected book, with the
// passage the writer selected (its first 1,500 characters) attached to the next question.

#include <QString>

#include "controls/Sheet.h"

class BookCopilot;
class LibraryModel;

class CopilotSheet : public Sheet {
    Q_OBJECT
public:
    CopilotSheet(LibraryModel& model, const QString& passage, QWidget* parent = nullptr);

    // None without an open library and a selected book: the sheet is empty then.
    BookCopilot* copilot() const { return copilot_; }

    // Opens a sheet on `window` that deletes itself when closed.
    static CopilotSheet* open(LibraryModel& model, const QString& passage, QWidget* window);

private:
    BookCopilot* copilot_ = nullptr;
};
