#pragma once
// The sheet in which the writer chooses the screens of the current stage's row for
// the selected book. The core arranges the list, matches the search and stores the
// row; the sheet shows its picker record and sends one call per action, then reads
// the list again and raises the model's pins revision so the row reads it too.

#include <functional>
#include <optional>
#include <string>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class QLineEdit;
class QVBoxLayout;
class StyledButton;

class PlanScreenPicker : public Sheet {
    Q_OBJECT
public:
    explicit PlanScreenPicker(LibraryModel& model, QWidget* parent = nullptr);

    // Absent when there is no library, no selected book or the core could not build it.
    const std::optional<quenbar::ScreenPicker>& picker() const { return picker_; }

    QLineEdit* queryField() const { return query_; }
    SheetButton* doneButton() const { return done_; }
    QWidget* list() const { return list_; }

    void toggle(const std::string& screenId);
    void move(uint32_t from, uint32_t to);
    void reset();

private:
    void rebuild();
    void addItem(const quenbar::PickerItem& item, const std::vector<quenbar::Screen>& row);
    // Runs one call on the book the list was built for, then reads everything again.
    void act(const std::function<void(const std::string& bookId)>& call);

    LibraryModel& model_;
    QLineEdit* query_;
    QWidget* list_;
    QVBoxLayout* rows_;
    SheetButton* done_;
    std::optional<quenbar::ScreenPicker> picker_;
    std::optional<std::string> bookId_;
};
