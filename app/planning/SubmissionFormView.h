#pragma once
// The sheet that adds one submission to the tracker or edits one. Its texts come
// from the core; it checks only that an agent is named and sends the draft as
// typed, leaving the trimming and the reading of the date to the core.

#include <optional>
#include <vector>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class LibraryModel;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class SubmissionFormView : public Sheet {
    Q_OBJECT
public:
    SubmissionFormView(LibraryModel& model, std::optional<quenbar::SubmissionRow> row,
                       std::vector<quenbar::StatusChoice> choices, quenbar::SubmissionForm form,
                       quenbar::SubmissionDraft draft, QWidget* parent = nullptr);

    const quenbar::SubmissionDraft& draft() const { return draft_; }
    // Sends the draft; closes the sheet when the core took it.
    void save();

    QLabel* title() const { return titleLabel(); }
    QLineEdit* agentField() const { return agent_; }
    QLineEdit* agencyField() const { return agency_; }
    QLineEdit* dateField() const { return date_; }
    QComboBox* typePicker() const { return type_; }
    QComboBox* statusPicker() const { return status_; }
    QPlainTextEdit* notesField() const { return notes_; }
    SheetButton* cancelButton() const { return closeControl(); }
    SheetButton* saveButton() const { return save_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateSaveButton();
    void fitNotes();

    LibraryModel& model_;
    std::optional<quenbar::SubmissionRow> row_;
    std::vector<quenbar::StatusChoice> choices_;
    quenbar::SubmissionForm form_;
    quenbar::SubmissionDraft draft_;

    QLineEdit* agent_ = nullptr;
    QLineEdit* agency_ = nullptr;
    QLineEdit* date_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* status_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    SheetButton* save_ = nullptr;
};
