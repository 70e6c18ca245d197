/*
 * Shows a finding with its evidence and collects the editor's decision on it. The constructor
 * fills the fields from the finding, review() reads them back into a record, and saveReview()
 * passes that record to the callback and closes the sheet if it does not throw. The finding itself
 * is never changed here, so review() can still compare the fields with the proposal it came with.
 */
#include "editorial/EditorialDecisionSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "text/UiText.h"

namespace {

using quenbar::ReviewStatus;
using quenbar::Severity;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The case names with a capital first letter, shown as they are.
const std::vector<std::pair<QString, ReviewStatus>>& statuses() {
    // The order matters beyond display: a row in the combo box is the index into this list, and
    // review() uses it to get the status back.
    static const std::vector<std::pair<QString, ReviewStatus>> list{
        {QStringLiteral("Unreviewed"), ReviewStatus::unreviewed}, {QStringLiteral("Confirmed"), ReviewStatus::confirmed},
        {QStringLiteral("Query"), ReviewStatus::query},           {QStringLiteral("Intentional"), ReviewStatus::intentional},
        {QStringLiteral("Dismissed"), ReviewStatus::dismissed},   {QStringLiteral("Fixed"), ReviewStatus::fixed},
        {QStringLiteral("Recheck"), ReviewStatus::recheck}};
    return list;
}

// Lightest first.
const std::vector<std::pair<QString, Severity>>& severities() {
    static const std::vector<std::pair<QString, Severity>> list{
        {QStringLiteral("Note"), Severity::note}, {QStringLiteral("Minor"), Severity::minor},
        {QStringLiteral("Major"), Severity::major}};
    return list;
}

// Gives the row to preselect. A value missing from the list falls back to row 0, which is
// "Unreviewed" for the status and "Note" for the severity.
template <typename T>
int indexOf(const std::vector<std::pair<QString, T>>& list, T value) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].second == value) return static_cast<int>(i);
    return 0;
}

QPlainTextEdit* growing(const QString& text, const QString& label, QWidget* parent) {
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    // Tab moves on to the next field instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    edit->setMinimumHeight(56);
    edit->setMaximumHeight(80);
    return edit;
}

}  // namespace

// The base class is initialised before the members, so the title is read before finding is moved
// into finding_. After that, only finding_ may be used.
EditorialDecisionSheet::EditorialDecisionSheet(quenbar::FindingDetail finding,
                                               std::function<void(const quenbar::FindingReview&)> save,
                                               QWidget* parent)
    : Sheet(qs(finding.title), parent), finding_(std::move(finding)), save_(std::move(save)) {
    setMinimumSize(460, 400);
    setCloseControl(uiText("Close"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* description = new QLabel(qs(finding_.description), page);
    // Descriptions and quotes are shown literally; a label left to detect the format could take
    // markup in them for rich text.
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    column->addWidget(description);
    for (const auto& evidence : finding_.evidence) {
        auto* line = new QLabel(qs(evidence.chapterTitle) + QStringLiteral(" · \u201C") + qs(evidence.quote) +
                                    QStringLiteral("\u201D"),
                                page);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(line);
    }

    auto labelled = [&](const QString& label, QWidget* field) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, page));
        row->addWidget(field);
        row->addStretch(1);
        column->addLayout(row);
    };
    status_ = new QComboBox(page);
    status_->setAccessibleName(uiText("Decision"));
    for (const auto& entry : statuses()) status_->addItem(entry.first);
    status_->setCurrentIndex(indexOf(statuses(), finding_.status));
    labelled(uiText("Decision"), status_);
    severity_ = new QComboBox(page);
    severity_->setAccessibleName(uiText("Severity"));
    for (const auto& entry : severities()) severity_->addItem(entry.first);
    severity_->setCurrentIndex(indexOf(severities(), finding_.severity));
    labelled(uiText("Severity"), severity_);

    // Captions above the fields: a filled field's placeholder no longer says what it holds.
    auto captioned = [&](const QString& label, QWidget* field) {
        column->addWidget(new QLabel(label, page));
        column->addWidget(field);
    };
    query_ = growing(qs(finding_.query), uiText("Question for the author"), page);
    captioned(uiText("Question for the author"), query_);
    note_ = growing(qs(finding_.note), uiText("Private note"), page);
    captioned(uiText("Private note"), note_);
    assignee_ = new QLineEdit(qs(finding_.assignee), page);
    assignee_->setPlaceholderText(uiText("Assignee"));
    assignee_->setAccessibleName(uiText("Assignee"));
    captioned(uiText("Assignee"), assignee_);

    proposing_ = new QCheckBox(uiText("Propose a replacement"), page);
    proposing_->setChecked(finding_.proposedEdit.has_value());
    column->addWidget(proposing_);
    replacement_ = new QLineEdit(finding_.proposedEdit ? qs(finding_.proposedEdit->after) : QString(), page);
    replacement_->setPlaceholderText(uiText("Replacement text"));
    replacement_->setAccessibleName(uiText("Replacement text"));
    // Set once by hand, because the connection below reacts only to later changes. Unticking hides
    // the field but keeps its text, so ticking again brings it back.
    replacement_->setVisible(proposing_->isChecked());
    connect(proposing_, &QCheckBox::toggled, replacement_, &QWidget::setVisible);
    column->addWidget(replacement_);
    approved_ = new QCheckBox(uiText("Approve for client handoff"), page);
    approved_->setChecked(finding_.approved);
    column->addWidget(approved_);

    error_ = new QLabel(page);
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stays hidden until a save fails, so it takes no room in the column before that.
    error_->hide();
    column->addWidget(error_);

    column->addStretch(1);
    scroll->setWidget(page);
    body()->addWidget(scroll);

    auto* saveButton = addActionButton(SheetAction::primary, uiText("Save review"));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &EditorialDecisionSheet::saveReview);
}

// The replacement has three outcomes. Ticked sets it, on the evidence the existing proposal points
// to or on index 0 when there was none: a proposal on evidence 2 stays on 2 with the new text.
// Unticked clears a proposal that existed, and otherwise keeps things as they are, so a finding
// that never had one gets no needless clear.
quenbar::FindingReview EditorialDecisionSheet::review() const {
    quenbar::ProposedEditChange change{quenbar::ProposedEditChange::keep{}};
    if (proposing_->isChecked())
        change = quenbar::ProposedEditChange{quenbar::ProposedEditChange::set{
            finding_.proposedEdit ? finding_.proposedEdit->evidenceIndex : 0u, replacement_->text().toStdString()}};
    else if (finding_.proposedEdit)
        change = quenbar::ProposedEditChange{quenbar::ProposedEditChange::clear{}};
    // The values are matched to the record by position, so their order must follow its fields.
    // Both boxes are filled from the same lists and given a valid row, which makes their index
    // usable directly.
    return quenbar::FindingReview{statuses()[static_cast<size_t>(status_->currentIndex())].second,
                                  severities()[static_cast<size_t>(severity_->currentIndex())].second,
                                  query_->toPlainText().toStdString(),
                                  note_->toPlainText().toStdString(),
                                  assignee_->text().toStdString(),
                                  approved_->isChecked(),
                                  std::move(change)};
}

// An exception from the callback is the sign of a failed save: its message appears in the sheet,
// which stays open with all entries for another try. Without a callback the sheet simply closes as
// accepted.
void EditorialDecisionSheet::saveReview() {
    try {
        if (save_) save_(review());
    } catch (const std::exception& error) {
        error_->setText(QString::fromUtf8(error.what()));
        error_->show();
        return;
    }
    accept();
}
