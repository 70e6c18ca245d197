/*
 * Edits a private copy of a writing profile and writes it to the library in one call. The
 * constructor fills each control from profile_ and then connects it, so later edits go into
 * profile_ as they happen and nothing is gathered at save time. saveProfile() hands the copy to
 * the core; on success it runs the caller's callback and accepts the sheet, on failure it shows
 * the message and leaves the edits in place. Closing the sheet without saving writes nothing.
 */
#include "settings/WritingProfileSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// These three tables give the core's choice lists their meaning by position, so their order must
// match the lists they are paired with below.
constexpr quenbar::WriterType types[] = {quenbar::WriterType::professional, quenbar::WriterType::aspiring,
                                         quenbar::WriterType::hobbyist, quenbar::WriterType::student,
                                         quenbar::WriterType::other};
constexpr quenbar::WritingProcess processes[] = {quenbar::WritingProcess::pantser, quenbar::WritingProcess::planner,
                                                 quenbar::WritingProcess::both};
constexpr quenbar::SupportWanted supports[] = {quenbar::SupportWanted::improve, quenbar::SupportWanted::draft,
                                               quenbar::SupportWanted::organize, quenbar::SupportWanted::analyze};

// "Not set" first, then each choice standing for the value at its index.
template <class Value, size_t N>
QComboBox* picker(const std::vector<quenbar::FirstRunChoice>& choices, const Value (&values)[N],
                  std::optional<Value>& bound, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->addItem(uiText("Not set"), -1);
    for (size_t i = 0; i < choices.size() && i < N; ++i) box->addItem(text(choices[i].label), int(i));
    if (bound) {
        const auto* found = std::find(std::begin(values), std::end(values), *bound);
        // Row 0 is "Not set", so rows run one ahead of the data: planner is processes[1], and
        // findData(1) finds row 2. A value without a choice gives -1, which max() turns into "Not
        // set" on screen, while the bound field keeps its value until another row is picked.
        box->setCurrentIndex(std::max(0, box->findData(int(found - std::begin(values)))));
    }
    const Value* table = values;
    // Connected after the stored value is selected, so showing it does not write it back. The
    // lambda holds the bound field by reference, so that field must outlive the box.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, table, &bound] {
        const int index = box->currentData().toInt();
        bound = index < 0 ? std::nullopt : std::optional<Value>(table[index]);
    });
    return box;
}

}  // namespace

WritingProfileSheet::WritingProfileSheet(std::shared_ptr<quenbar::bindings::BookLibrary> db,
                                         quenbar::WritingProfile profile, std::function<void()> saved,
                                         QWidget* parent)
    : Sheet(uiText("Edit writing profile"), parent), db_(std::move(db)), profile_(std::move(profile)),
      saved_(std::move(saved)) {
    setObjectName(QStringLiteral("writing-profile"));
    setMinimumWidth(400);
    QVBoxLayout* column = body();
    auto* form = new QFormLayout;
    form->setSpacing(Space::s);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* writer = picker(quenbar::bindings::firstRunChoicesProfessional(), types, profile_.writerType, this);
    writer->setObjectName(QStringLiteral("profile-writer"));
    writer->setAccessibleName(uiText("Writer"));
    form->addRow(uiText("Writer"), writer);
    auto* process = picker(quenbar::bindings::firstRunChoicesPantser(), processes, profile_.process, this);
    process->setObjectName(QStringLiteral("profile-process"));
    process->setAccessibleName(uiText("How you work"));
    form->addRow(uiText("How you work"), process);
    column->addLayout(form);

    const auto choices = quenbar::bindings::firstRunChoicesImprove();
    // Stops at the shorter of the two, so a longer list from the core cannot index past the table.
    for (size_t i = 0; i < choices.size() && i < std::size(supports); ++i) {
        const quenbar::SupportWanted value = supports[i];
        auto* toggle = new QCheckBox(text(choices[i].label), this);
        toggle->setObjectName(QStringLiteral("profile-support"));
        toggle->setChecked(std::ranges::find(profile_.supports, value) != profile_.supports.end());
        // Connected after setChecked(), so the initial state does not reorder profile_.supports.
        connect(toggle, &QCheckBox::toggled, this, [this, value](bool on) { setSupport(value, on); });
        column->addWidget(toggle);
    }

    auto* goalForm = new QFormLayout;
    goalForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Written and read in the same locale, so grouping survives: 1200 shows as 1,200 in US English
    // and reads back as 1200.
    auto* goal = new QLineEdit(QLocale().toString(profile_.dailyGoal), this);
    goal->setObjectName(QStringLiteral("profile-goal"));
    goal->setAccessibleName(uiText("Daily word goal"));
    // A text that reads as no whole number in range keeps the last goal that did.
    connect(goal, &QLineEdit::textChanged, this, [this](const QString& typed) {
        bool ok = false;
        const qulonglong value = QLocale().toULongLong(typed.trimmed(), &ok);
        // The range is checked before narrowing, since 4294967296 would wrap to 0. Edits are read
        // as they come: typing 250 stores 2, then 25, then 250.
        if (ok && value <= std::numeric_limits<uint32_t>::max()) profile_.dailyGoal = uint32_t(value);
    });
    goalForm->addRow(uiText("Daily word goal"), goal);
    column->addLayout(goalForm);

    errorLine_ = new QLabel(this);
    errorLine_->setObjectName(QStringLiteral("profile-error"));
    errorLine_->setTextFormat(Qt::PlainText);
    errorLine_->setWordWrap(true);
    errorLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLine_->setFont(Type::body());
    errorLine_->hide();
    column->addWidget(errorLine_);

    setCloseControl(uiText("Cancel"));
    auto* save = addActionButton(SheetAction::primary, uiText("Save profile"));
    save->setObjectName(QStringLiteral("profile-save"));
    connect(save, &QAbstractButton::clicked, this, &WritingProfileSheet::saveProfile);
}

// Erasing first keeps a value from appearing twice; a value ticked again moves to the end of the
// list.
void WritingProfileSheet::setSupport(quenbar::SupportWanted value, bool on) {
    std::erase(profile_.supports, value);
    if (on) profile_.supports.push_back(value);
}

void WritingProfileSheet::saveProfile() {
    try {
        db_->firstRunSaveProfile(profile_.writerType, profile_.process, profile_.supports, profile_.dailyGoal);
    } catch (const std::exception& failure) {
        error_ = QString::fromStdString(LibraryModel::errorMessage(failure));
        errorLine_->setText(error_);
        errorLine_->show();
        return;
    }
    // Runs only after a save that did not throw, and before the sheet closes; an empty callback is
    // allowed.
    if (saved_) saved_();
    accept();
}
