#pragma once
// The "Passage comment" alert of the editorial desk: the passage quoted, one line for
// the comment and "Save comment", in the app's sheet frame.

#include "controls/Sheet.h"

class QLabel;
class QLineEdit;

class PassageCommentSheet : public Sheet {
    Q_OBJECT
public:
    PassageCommentSheet(const QString& quote, const QString& comment, QWidget* parent = nullptr);

    QLabel* quoteLabel() const { return quote_; }
    QLineEdit* field() const { return field_; }
    SheetButton* saveButton() const { return save_; }

private:
    QLabel* quote_;
    QLineEdit* field_;
    SheetButton* save_;
};
