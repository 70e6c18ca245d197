#pragma once
// One plot thread on the plot-threads board: a folded group under the thread's
// title holding its title and description fields, the health note, the status
// picker, one toggle per chapter for the chapters the thread moves in, and the
// delete button. A reload updates it in place; its fields keep what is typed.

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include <quenbar/records.h>

#include "planning/PlanField.h"

class DisclosureGroup;
class LibraryModel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class StyledButton;

class PlotThreadCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        PlanField::Save saveTitle;
        PlanField::Save saveDescription;
        // Each reports whether the change was stored.
        std::function<bool(quenbar::ThreadStatus)> setStatus;
        std::function<bool(const std::string& chapterId, bool linked)> setLinked;
        std::function<void()> remove;
    };

    PlotThreadCard(LibraryModel& model, const quenbar::ThreadCard& card, const quenbar::ThreadBoard& board,
                   Actions actions, QWidget* parent = nullptr);

    void setCard(const quenbar::ThreadCard& card, const quenbar::ThreadBoard& board);

    DisclosureGroup* group() const { return group_; }
    PlanField* titleField() const { return titleField_; }
    PlanField* descriptionField() const { return descriptionField_; }
    QLabel* note() const { return note_; }
    QComboBox* statusPicker() const { return status_; }
    const std::vector<QCheckBox*>& chapterToggles() const { return toggles_; }
    StyledButton* deleteButton() const { return delete_; }

private:
    void draw(const quenbar::ThreadCard& card, const quenbar::ThreadBoard& board);
    void redraw() { draw(card_, board_); }
    QString chapterLabel(const std::string& chapterId, size_t index) const;

    LibraryModel& model_;
    Actions actions_;
    quenbar::ThreadCard card_;
    quenbar::ThreadBoard board_;
    DisclosureGroup* group_ = nullptr;
    PlanField* titleField_ = nullptr;
    PlanField* descriptionField_ = nullptr;
    QLabel* note_ = nullptr;
    QComboBox* status_ = nullptr;
    QWidget* chapters_ = nullptr;
    QGridLayout* chapterGrid_ = nullptr;
    std::vector<QCheckBox*> toggles_;
    StyledButton* delete_ = nullptr;
};
