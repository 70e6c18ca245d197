#pragma once
// The panel behind the autocomplete chip: suggestions while writing on or off, whether
// they come by themselves and after how long a pause, and the way to the writing-AI
// settings while those are not ready. Every choice is a field of the writing-AI settings.

#include <QWidget>

class LibraryModel;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class StyledButton;

class AutocompleteSettingsPopover : public QWidget {
    Q_OBJECT
public:
    struct Speed {
        int delay;
        const char* title;
        const char* hint;
    };
    static const Speed speeds[3];

    explicit AutocompleteSettingsPopover(LibraryModel& model, QWidget* parent = nullptr);

    QCheckBox* suggestToggle() const { return suggest_; }
    QCheckBox* automaticToggle() const { return automatic_; }
    // The rows of `speeds`, in its order.
    const QList<QAbstractButton*>& speedRows() const { return speedRows_; }
    // Sets the pause of the row at `index` of `speeds`.
    void chooseSpeed(int index);

private:
    void refresh();

    LibraryModel& model_;
    QCheckBox* suggest_;
    QCheckBox* automatic_;
    QLabel* question_;
    QList<QAbstractButton*> speedRows_;
    QLabel* keyHint_;
    StyledButton* settings_;
};
