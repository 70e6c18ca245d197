#pragma once
// The writing toolbar at the top of the draft: one icon button per toolbar command
// of the core's list, "Comment" for the selection, "Leave focus mode" while focus mode
// is on, and "Writing aids", which opens the writing-aid settings in a popover.

#include <QPointer>
#include <QWidget>
#include <vector>

#include <quenbar/records.h>

class LibraryModel;
class QToolButton;

class DraftTools : public QWidget {
    Q_OBJECT
public:
    explicit DraftTools(LibraryModel& model, QWidget* parent = nullptr);

    // The core's commands that have a toolbar group and lead somewhere here, in the
    // core's order; read once per process.
    static const std::vector<quenbar::FormatCommandInfo>& commands();
    static QString symbol(quenbar::FormatCommand command);

    // The popover while "Writing aids" shows it.
    QWidget* aidsPopover() const { return popover_; }

private:
    QToolButton* addButton(const QString& label, const QString& symbol);
    void showFocusMode();
    void showAids();
    void restyle();

    LibraryModel& model_;
    std::vector<QToolButton*> writingButtons_;
    QToolButton* leaveFocus_ = nullptr;
    QToolButton* aids_ = nullptr;
    QPointer<QWidget> popover_;
};
