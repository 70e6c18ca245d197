#include "planning/SubmissionFormView.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int formWidth = 500;
constexpr int notesLines = 3;
constexpr int notesMostLines = 10;

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SubmissionFormView::SubmissionFormView(LibraryModel& model, std::optional<quenbar::SubmissionRow> row,
                                       std::vector<quenbar::StatusChoice> choices, quenbar::SubmissionForm form,
                                       quenbar::SubmissionDraft draft, QWidget* parent)
    : QDialog(parent), model_(model), row_(std::move(row)), choices_(std::move(choices)), form_(std::move(form)),
      draft_(std::move(draft)) {
    setObjectName("submissionForm");
    setWindowTitle(qs(row_ ? form_.editTitle : form_.newTitle));
    setMinimumWidth(formWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    title_ = new QLabel(windowTitle(), this);
    title_->setFont(Font::serif(20, QFont::DemiBold));

    auto* fields = new QFormLayout;
    fields->setSpacing(10);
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
    notes_->setTabChangesFocus(true);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fields->addRow(qs(form_.notesLabel), notes_);

    auto* buttons = new QHBoxLayout;
    cancel_ = new StyledButton(ButtonKind::secondary, uiText("Cancel"), this);
    save_ = new StyledButton(ButtonKind::primary, qs(row_ ? form_.updateButton : form_.addButton), this);
    buttons->addWidget(cancel_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(save_, 0, Qt::AlignVCenter);

    column->addWidget(title_);
    column->addLayout(fields);
    column->addLayout(buttons);

    connect(agent_, &QLineEdit::textChanged, this, [this](const QString& text) {
        draft_.agentName = text.toStdString();
        updateSaveButton();
    });
    connect(agency_, &QLineEdit::textChanged, this,
            [this](const QString& text) { draft_.agencyName = text.toStdString(); });
    connect(date_, &QLineEdit::textChanged, this, [this](const QString& text) { draft_.queryDate = text.toStdString(); });
    connect(type_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < form_.types.size()) draft_.queryType = form_.types[size_t(index)].queryType;
    });
    connect(status_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && size_t(index) < choices_.size()) draft_.status = choices_[size_t(index)].status;
    });
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        draft_.notes = notes_->toPlainText().toStdString();
        fitNotes();
    });
    connect(cancel_, &StyledButton::clicked, this, &QDialog::reject);
    connect(save_, &StyledButton::clicked, this, &SubmissionFormView::save);

    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setStyleSheet(QStringLiteral("QDialog#submissionForm { background: %1; } QLabel { color: %2; }")
                          .arg(colors.bg.name(), colors.ink2.name()));
        setTextColor(title_, colors.ink);
    });
    fitNotes();
    updateSaveButton();
}

void SubmissionFormView::updateSaveButton() {
    // Blank is judged as the writer sees it: white space and line breaks are nothing.
    save_->setEnabled(!QString::fromStdString(draft_.agentName).trimmed().isEmpty());
}

void SubmissionFormView::fitNotes() {
    // The notes grow downwards with their text, up to a point, then scroll.
    const int lines = std::clamp(int(notes_->document()->size().height()), notesLines, notesMostLines);
    const int lineHeight = notes_->fontMetrics().lineSpacing();
    notes_->setFixedHeight(lines * lineHeight + 2 * int(notes_->document()->documentMargin()) + 4);
}

void SubmissionFormView::save() {
    if (!save_->isEnabled()) return;
    const auto library = model_.library();
    if (!library) return;
    const bool saved = model_.runAlerting([&] {
        if (row_) library->submissionUpdate(row_->id, draft_);
        else library->submissionAdd(draft_);
    });
    if (saved) accept();
}

void SubmissionFormView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}
