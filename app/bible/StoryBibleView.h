#pragma once
// The story-bible screen of the plan stage: the book's entries in their groups
// under a search field, each group with its add button, or one entry open for
// editing. An entry another screen asks for (the model's planning entry) opens
// when the screen comes up and whenever the request changes while it shows.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

#include "planning/Rereading.h"

class PlanningView;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StoryBibleEntryView;
class StyledButton;

class StoryBibleView : public QWidget {
    Q_OBJECT
public:
    explicit StoryBibleView(PlanningView& host);

    void reload();
    // Opens the entry, or the list for none.
    void select(std::optional<std::string> entryId);
    const std::optional<std::string>& selected() const { return selected_; }
    // Asks "Delete this entry? This cannot be undone." and deletes on "Delete".
    void confirmDeletion(const std::string& entryId);

    QLineEdit* search() const { return search_; }
    StyledButton* scanButton() const { return scan_; }
    QWidget* list() const { return list_; }
    StoryBibleEntryView* entryView() const { return entry_; }
    // The add button of the group of this type; the row buttons of a group.
    StyledButton* addButton(quenbar::EntryType type) const;
    std::vector<StyledButton*> rowButtons(quenbar::EntryType type) const;

private:
    void readOnce();
    void showList(const quenbar::BibleList& contents);
    void takeRequest();
    void addEntry(quenbar::EntryType type);
    void openScan();

    PlanningView& host_;
    std::optional<std::string> selected_;
    QLabel* title_;
    StyledButton* scan_;
    QWidget* list_;
    QLineEdit* search_;
    QVBoxLayout* groupColumn_;
    StoryBibleEntryView* entry_;
    std::map<quenbar::EntryType, StyledButton*> addButtons_;
    std::map<quenbar::EntryType, std::vector<StyledButton*>> rows_;
    Rereading rereading_;
};
