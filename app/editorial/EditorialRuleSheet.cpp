/*
 * Shows a form over a private copy of one style rule and passes the edited result to a callback.
 * The constructor fills the fields from the copy, rule() reads them back into a fresh rule, and
 * saveRule() hands that to the callback and closes the sheet unless it throws. The copy itself is
 * not changed after construction, so the fields alone hold the edits.
 */
#include "editorial/EditorialRuleSheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EditorialRuleSheet::EditorialRuleSheet(quenbar::StyleRule rule, std::function<void(const quenbar::StyleRule&)> save,
                                       QWidget* parent)
    : Sheet(uiText("Style rule"), parent), rule_(std::move(rule)), save_(std::move(save)) {
    setMinimumWidth(400);
    setCloseControl(uiText("Close"));
    QVBoxLayout* column = body();
    // Labels beside the fields: a filled field's placeholder no longer says what it holds.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(10);
    column->addLayout(form);
    // Adds a row and returns its field. Rows appear in the order of the calls, and the label
    // doubles as the accessible name.
    auto line = [&](const char* label, const std::string& text) {
        auto* edit = new QLineEdit(qs(text), this);
        edit->setPlaceholderText(uiText(label));
        edit->setAccessibleName(uiText(label));
        form->addRow(uiText(label), edit);
        return edit;
    };
    category_ = line(QB_TEXT("Category"), rule_.category);
    term_ = line(QB_TEXT("Term"), rule_.term);
    preferred_ = line(QB_TEXT("Preferred form"), rule_.preferred);
    note_ = line(QB_TEXT("Style note"), rule_.note);
    approved_ = new QCheckBox(uiText("Approve style rule"), this);
    approved_->setChecked(rule_.approved);
    column->addWidget(approved_);
    // An empty line until a save fails, so the buttons stay where they are.
    error_ = new QLabel(QString(QLatin1Char(' ')), this);
    // Plain text keeps a message that contains markup characters readable as written.
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);
    auto* saveButton = addActionButton(SheetAction::primary, uiText("Save rule"));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &EditorialRuleSheet::saveRule);
}

quenbar::StyleRule EditorialRuleSheet::rule() const {
    // Starting from the stored copy carries along whatever has no field on the form. A field added
    // to StyleRule therefore survives a save without a change here, while an editable one needs a
    // line below.
    quenbar::StyleRule edited = rule_;
    edited.category = category_->text().toStdString();
    edited.term = term_->text().toStdString();
    edited.preferred = preferred_->text().toStdString();
    edited.note = note_->text().toStdString();
    edited.approved = approved_->isChecked();
    return edited;
}

void EditorialRuleSheet::saveRule() {
    try {
        // Without a callback nothing is stored and the sheet still closes. The callback must
        // report failure by throwing, since no return value is looked at.
        if (save_) save_(rule());
    } catch (const std::exception& error) {
        error_->setText(QString::fromUtf8(error.what()));
        // Leaving before accept() keeps the typed text for another try.
        return;
    }
    accept();
}
