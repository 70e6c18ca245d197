/*
 * Shows the selected passage above a title and a note, and passes the two texts to the callback
 * given at construction. The save button is enabled while both fields hold text, and save closes
 * the sheet only if the callback returns without throwing. After a failure the message appears in
 * the form and the user can try again.
 */
#include "editorial/ManualFindingForm.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "text/UiText.h"

ManualFindingForm::ManualFindingForm(const QString& quote, Save save, QWidget* parent)
    : Sheet(uiText("Add finding from selection"), parent), save_(std::move(save)) {
    setMinimumWidth(400);
    setCloseControl(uiText("Cancel"));
    QVBoxLayout* column = body();
    quote_ = new QLabel(quote, this);
    quote_->setWordWrap(true);
    // Plain text keeps angle brackets in a passage from being read as markup.
    quote_->setTextFormat(Qt::PlainText);
    // Four lines of the passage at most; the rest is cut.
    quote_->setMaximumHeight(QFontMetrics(quote_->font()).lineSpacing() * 4);
    quote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(quote_);
    title_ = new QLineEdit(this);
    title_->setPlaceholderText(uiText("Finding title"));
    title_->setAccessibleName(uiText("Finding title"));
    column->addWidget(title_);
    note_ = new QPlainTextEdit(this);
    note_->setPlaceholderText(uiText("Description"));
    note_->setAccessibleName(uiText("Description"));
    note_->setMinimumHeight(80);
    column->addWidget(note_, 1);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    column->addWidget(error_);
    saveButton_ = addActionButton(SheetAction::primary, uiText("Save"));
    saveButton_->setDefault(true);
    connect(saveButton_, &QPushButton::clicked, this, &ManualFindingForm::save);
    // Spaces count as text here, since neither field is trimmed.
    const auto enable = [this] { saveButton_->setEnabled(!title_->text().isEmpty() && !note_->toPlainText().isEmpty()); };
    connect(title_, &QLineEdit::textChanged, this, enable);
    connect(note_, &QPlainTextEdit::textChanged, this, enable);
    // The signals report changes only, so the first state, with both fields empty, must be set by
    // hand.
    enable();
}

void ManualFindingForm::save() {
    try {
        save_(title_->text(), note_->toPlainText());
    } catch (const std::exception& error) {
        error_->setText(QString::fromStdString(LibraryModel::errorMessage(error)));
        return;
    }
    accept();
}
