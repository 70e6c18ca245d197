#pragma once
// The decision on one finding: its review status, severity, the author's question,
// a private note, an assignee, a proposed replacement and approval for the client.
// It stores nothing itself; the desk's save does, and a failing save keeps the
// sheet open with its message.

#include <functional>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class EditorialDecisionSheet : public Sheet {
    Q_OBJECT
public:
    EditorialDecisionSheet(quenbar::FindingDetail finding, std::function<void(const quenbar::FindingReview&)> save,
                           QWidget* parent = nullptr);

    // What "Save review" hands the desk.
    quenbar::FindingReview review() const;
    void saveReview();

    QCheckBox* proposingBox() const { return proposing_; }
    QLineEdit* replacementField() const { return replacement_; }
    QLabel* errorLabel() const { return error_; }

private:
    quenbar::FindingDetail finding_;
    std::function<void(const quenbar::FindingReview&)> save_;
    QComboBox* status_ = nullptr;
    QComboBox* severity_ = nullptr;
    QPlainTextEdit* query_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLineEdit* assignee_ = nullptr;
    QCheckBox* proposing_ = nullptr;
    QLineEdit* replacement_ = nullptr;
    QCheckBox* approved_ = nullptr;
    QLabel* error_ = nullptr;
};
