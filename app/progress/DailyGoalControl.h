#pragma once
// Today's words against the daily goal in the draft's status bar: the core's text and
// a small progress capsule. A click on the text opens a popover to change the goal.

#include <optional>

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QPushButton;

class DailyGoalControl : public QWidget {
    Q_OBJECT
public:
    explicit DailyGoalControl(LibraryModel& model, QWidget* parent = nullptr);

    const std::optional<quenbar::DailyProgress>& progress() const { return progress_; }
    QPushButton* goalButton() const { return button_; }
    // The open goal popover and its field, or null.
    QFrame* popover() const { return popover_.data(); }
    QLineEdit* goalField() const { return field_.data(); }
    void openEditor();
    // Stores the typed goal; an empty, unreadable or zero goal changes nothing.
    void save();
    // A goal as the editor reads it: digits with one optional leading "+", above 0.
    static std::optional<uint32_t> readGoal(const QString& text);

private:
    void refresh();
    void display(std::optional<quenbar::DailyProgress> progress);

    LibraryModel& model_;
    std::optional<quenbar::DailyProgress> progress_;
    QPushButton* button_;
    QWidget* capsule_;
    QPointer<QFrame> popover_;
    QPointer<QLineEdit> field_;
};
