#include "editorial/EditorialRuleSheet.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/UiText.h"
#include "theme/FontRoles.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EditorialRuleSheet::EditorialRuleSheet(quenbar::StyleRule rule, std::function<void(const quenbar::StyleRule&)> save,
                                       QWidget* parent)
    : QDialog(parent), rule_(std::move(rule)), save_(std::move(save)) {
    setMinimumWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    auto* heading = new QLabel(uiText("Style rule"), this);
    heading->setFont(Font::title2());
    column->addWidget(heading);
    // Labels beside the fields: a filled field's placeholder no longer says what it holds.
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(10);
    column->addLayout(form);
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
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(uiText("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* saveButton = new QPushButton(uiText("Save rule"), this);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &EditorialRuleSheet::saveRule);
    buttons->addWidget(close);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

quenbar::StyleRule EditorialRuleSheet::rule() const {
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
        if (save_) save_(rule());
    } catch (const std::exception& error) {
        error_->setText(QString::fromUtf8(error.what()));
        return;
    }
    accept();
}
