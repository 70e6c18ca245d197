/*
 * Fills the form's widgets from the draft handed in and then keeps that draft in step with them:
 * each change signal writes its own field back, so save() sends the draft without reading the
 * widgets. The signals are connected after the filling, so the first values don't pass through
 * them. Saving goes through the model's library, as an update when a row was given and as an add
 * otherwise, and the sheet closes only when that call succeeds.
 */
#include "planning/SubmissionFormView.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int formWidth = 500;
constexpr int notesLines = 3;
constexpr int notesMostLines = 10;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The base class is initialised before the members, so the title is read from row and form before
// they are moved away. From there on the body has to use row_, form_, choices_ and draft_, not the
// parameters.
SubmissionFormView::SubmissionFormView(LibraryModel& model, std::optional<quenbar::SubmissionRow> row,
                                       std::vector<quenbar::StatusChoice> choices, quenbar::SubmissionForm form,
                                       quenbar::SubmissionDraft draft, QWidget* parent)
    : Sheet(qs(row ? form.editTitle : form.newTitle), parent), model_(model), row_(std::move(row)), choices_(std::move(choices)), form_(std::move(form)),
      draft_(std::move(draft)) {
    setObjectName("submissionForm");
    setMinimumWidth(formWidth);

    auto* fields = new QFormLayout;
    fields->setSpacing(Space::m);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto textField = [&](const std::string& label, const QString& prompt, const std::string& value) {
        auto* field = new QLineEdit(qs(value), this);
        field->setPlaceholderText(prompt);
        field->setAccessibleName(qs(label));
        fields->addRow(qs(label), field);
        return field;
    };
    agent_ = textField(form_.agentLabel, qs(form_.agentPlaceholder), draft_.agentName);
    agency_ = textField(form_.agencyLabel, qs(form_.agencyPlaceholder), draft_.agencyName);
    date_ = textField(form_.dateLabel, uiText("YYYY-MM-DD"), draft_.queryDate);

    type_ = new QComboBox(this);
    type_->setAccessibleName(qs(form_.typeLabel));
    for (const auto& choice : form_.types) {
        type_->addItem(qs(choice.label));
        // The entry just added is the last one, so count() - 1 is its index: if the third type
        // matches, count() is 3 and index 2 is selected.
        if (choice.queryType == draft_.queryType) type_->setCurrentIndex(type_->count() - 1);
    }
    fields->addRow(qs(form_.typeLabel), type_);
    status_ = new QComboBox(this);
    status_->setAccessibleName(qs(form_.statusLabel));
    for (const auto& choice : choices_) {
        status_->addItem(qs(choice.label));
        if (choice.status == draft_.status) status_->setCurrentIndex(status_->count() - 1);
    }
    fields->addRow(qs(form_.statusLabel), status_);

    notes_ = new QPlainTextEdit(qs(draft_.notes), this);
    notes_->setPlaceholderText(qs(form_.notesPlaceholder));
    notes_->setAccessibleName(qs(form_.notesLabel));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    notes_->setTabChangesFocus(true);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fields->addRow(qs(form_.notesLabel), notes_);

    setCloseControl(uiText("Cancel"));
    save_ = addActionButton(SheetAction::primary, qs(row_ ? form_.updateButton : form_.addButton));
    body()->addLayout(fields);

    connect(agent_, &QLineEdit::textChanged, this, [this](const QString& text) {
        draft_.agentName = text.toStdString();
        updateSaveButton();
    });
    connect(agency_, &QLineEdit::textChanged, this,
            [this](const QString& text) { draft_.agencyName = text.toStdString(); });
    connect(date_, &QLineEdit::textChanged, this, [this](const QString& text) { draft_.queryDate = text.toStdString(); });
    connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The box reports -1 when nothing is selected, which would become a huge number as size_t,
        // so the sign is tested first. The index fits the vector because the entries were added in
        // its order.
        if (index >= 0 && size_t(index) < form_.types.size()) draft_.queryType = form_.types[size_t(index)].queryType;
    });
    connect(status_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < choices_.size()) draft_.status = choices_[size_t(index)].status;
    });
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        draft_.notes = notes_->toPlainText().toStdString();
        fitNotes();
    });
    connect(save_, &QPushButton::clicked, this, &SubmissionFormView::save);

    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setStyleSheet(QStringLiteral("QDialog#submissionForm QLabel { color: %1; }").arg(colors.ink2.name()));
        setTextColor(titleLabel(), colors.ink);
    });
    // No signal has fired for the first values, so the height and the button are set once by hand
    // here.
    fitNotes();
    updateSaveButton();
}

// save() takes the button's state as its own check, so this has to run after each change of the
// agent's name.
void SubmissionFormView::updateSaveButton() {
    // Blank is judged as the writer sees it: white space and line breaks are nothing.
    save_->setEnabled(!QString::fromStdString(draft_.agentName).trimmed().isEmpty());
}

// A plain text edit's document measures its height in lines, not pixels, so it can be clamped as a
// line count: 1 line gives 3, 7 lines give 7 and 14 lines give 10.
void SubmissionFormView::fitNotes() {
    // The notes grow downwards with their text, up to a point, then scroll.
    const int lines = std::clamp(int(notes_->document()->size().height()), notesLines, notesMostLines);
    const int lineHeight = notes_->fontMetrics().lineSpacing();
    // Turns the line count into pixels: 3 lines with a spacing of 16 and a document margin of 4
    // give 48 + 8 + 4 = 60.
    notes_->setFixedHeight(lines * lineHeight + 2 * int(notes_->document()->documentMargin()) + 4);
}

void SubmissionFormView::save() {
    // The Return key comes here without passing the button, so a disabled button has to be
    // respected here too.
    if (!save_->isEnabled()) return;
    const auto library = model_.library();
    if (!library) return;
    const bool saved = model_.runAlerting([&] {
        if (row_) library->submissionUpdate(row_->id, draft_);
        else library->submissionAdd(draft_);
    });
    if (saved) accept();
}

// Return in a one-line field is passed up to the sheet and saves. The notes field uses the key
// itself for a line break, so it doesn't arrive here from there.
void SubmissionFormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    Sheet::keyPressEvent(event);
}
