#pragma once
// A finding recorded by hand for a passage selected in the reading pane: the form asks
// for a title and a description and hands both to its creator, which stores them.

#include <functional>

#include "controls/Sheet.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ManualFindingForm : public Sheet {
    Q_OBJECT
public:
    // `save` may throw; its message stays in the form with both texts kept.
    using Save = std::function<void(const QString& title, const QString& description)>;
    ManualFindingForm(const QString& quote, Save save, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* noteField() const { return note_; }
    QPushButton* saveButton() const { return saveButton_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* quoteLabel() const { return quote_; }

private:
    void save();

    Save save_;
    QLabel* quote_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
