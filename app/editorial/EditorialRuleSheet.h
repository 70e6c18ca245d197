#pragma once
// One rule of the manuscript's approved style sheet. It edits a copy of the rule and
// hands it to the desk's save; a failing save keeps the sheet open with its message.

#include <functional>

#include <quenbar/records.h>

#include "controls/Sheet.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class EditorialRuleSheet : public Sheet {
    Q_OBJECT
public:
    EditorialRuleSheet(quenbar::StyleRule rule, std::function<void(const quenbar::StyleRule&)> save,
                       QWidget* parent = nullptr);

    // The rule as edited: its id and source finding pass through unchanged.
    quenbar::StyleRule rule() const;
    void saveRule();

    QLabel* errorLabel() const { return error_; }

private:
    quenbar::StyleRule rule_;
    std::function<void(const quenbar::StyleRule&)> save_;
    QLineEdit* category_ = nullptr;
    QLineEdit* term_ = nullptr;
    QLineEdit* preferred_ = nullptr;
    QLineEdit* note_ = nullptr;
    QCheckBox* approved_ = nullptr;
    QLabel* error_ = nullptr;
};
