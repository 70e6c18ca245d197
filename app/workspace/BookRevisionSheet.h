#pragma once
// The sheet of a book's revision plan: the goal, its steps ticked off in the order
// they were done, the way to the screen of each step, and the note of intentions.
// It edits a copy read from the core and stores it only on "Save plan" or a step's
// button; a copy read from a stored plan that cannot be read starts afresh from the
// default plan, which the core lets replace it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class ProgressBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class StyledButton;

class BookRevisionSheet : public Sheet {
    Q_OBJECT
public:
    static constexpr int noteLimit = 1200;

    BookRevisionSheet(LibraryModel& model, quenbar::ProjectSummary book, std::vector<quenbar::RevisionGoal> goals,
                      QWidget* parent = nullptr);

    const quenbar::RevisionPlan& plan() const { return plan_; }
    bool loaded() const { return loaded_; }
    const QString& problem() const { return problem_; }
    // Stores the copy; on success the sheet closes and then opens the screen, when one is given.
    void save(const std::optional<std::string>& screenId = std::nullopt);

    QWidget* content() const { return content_; }
    QComboBox* goalPicker() const { return goalPicker_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QCheckBox* stepBox(const std::string& stepId) const;
    StyledButton* stepButton(const std::string& stepId) const;
    QPlainTextEdit* intentField() const { return intent_; }
    QLabel* noteWarning() const { return noteWarning_; }
    QLabel* problemLabel() const { return problemLabel_; }
    SheetButton* cancelButton() const { return cancel_; }
    SheetButton* saveButton() const { return save_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    const quenbar::RevisionGoal* chosenGoal() const;
    void showGoal();
    void setStep(const std::string& stepId, bool on);
    void refresh();
    void setProblem(const QString& problem);
    bool noteTooLong() const;

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    std::vector<quenbar::RevisionGoal> goals_;
    quenbar::RevisionPlan plan_{"continuity", {}, "", ""};
    bool loaded_ = false;
    QString problem_;

    QWidget* content_ = nullptr;
    QComboBox* goalPicker_ = nullptr;
    ProgressBar* progress_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QVBoxLayout* steps_ = nullptr;
    std::map<std::string, QCheckBox*> stepBoxes_;
    std::map<std::string, StyledButton*> stepButtons_;
    QPlainTextEdit* intent_ = nullptr;
    QLabel* noteWarning_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    SheetButton* cancel_ = nullptr;
    SheetButton* save_ = nullptr;
};
