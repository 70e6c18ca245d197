/*
 * Shows a quoted passage with a one-line comment to edit, filled with the existing text. Saving
 * merely accepts the dialog; nothing is stored here, so the caller reads the comment from field()
 * afterwards.
 */
#include "editorial/PassageCommentSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/LeadingEdge.h"
#include "text/UiText.h"

PassageCommentSheet::PassageCommentSheet(const QString& quote, const QString& comment, QWidget* parent)
    : Sheet(uiText("Passage comment"), parent), quote_(new QLabel(quote, this)), field_(new QLineEdit(comment, this)),
      save_(addActionButton(SheetAction::primary, uiText("Save comment"))) {
    setMinimumWidth(400);
    setCloseControl(uiText("Cancel"));
    quote_->setTextFormat(Qt::PlainText);
    quote_->setWordWrap(true);
    alignToLeadingEdge(quote_);
    body()->addWidget(quote_);
    field_->setPlaceholderText(uiText("Comment"));
    field_->setAccessibleName(uiText("Comment"));
    body()->addWidget(field_);
    save_->setDefault(true);
    // An empty comment is accepted too, so the caller must decide what it means.
    connect(save_, &QPushButton::clicked, this, &QDialog::accept);
    field_->setFocus();
}
