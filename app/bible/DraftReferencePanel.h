#pragma once
// The small story-bible look-up beside the draft, in a popover: the entry named by
// the selected words, a search over the book's entries, and each entry opening on
// the story-bible screen. The core does every match; the panel asks again on
// every change of its search.

#include <string>

#include <QFrame>

class LibraryModel;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StyledButton;

class DraftReferencePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;
    static constexpr int panelHeight = 300;

    DraftReferencePanel(LibraryModel& model, std::string selected, QWidget* parent = nullptr);

    void refresh();
    // Closes the panel and shows the entry on the story-bible screen.
    void openEntry(const std::string& entryId);

    QLineEdit* search() const { return search_; }
    // The fact card's title button; null while there is no card.
    StyledButton* factTitle() const { return factTitle_; }
    QLabel* emptyText() const { return empty_; }
    QList<StyledButton*> entryButtons() const;

private:
    LibraryModel& model_;
    std::string selected_;
    QVBoxLayout* card_;
    StyledButton* factTitle_ = nullptr;
    QLineEdit* search_;
    QLabel* empty_;
    QWidget* results_;
    QVBoxLayout* resultColumn_;
};
