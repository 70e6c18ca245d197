#pragma once
// The continuity screen of a book: its heading over the guardian panel.

#include <QWidget>
#include <memory>
#include <string>

#include <quenbar/bindings.h>

class GuardianPanel;
class LibraryModel;

class GuardianScreen : public QWidget {
    Q_OBJECT
public:
    GuardianScreen(LibraryModel& model, std::shared_ptr<quenbar::bindings::BookLibrary> db, std::string book,
                   QWidget* parent = nullptr);

    GuardianPanel* panel() const { return panel_; }

private:
    GuardianPanel* panel_;
};
