/*
 * Drives a sprint from setup through running and paused to done, with the sprint, its setup and
 * the word count kept in the model. Button handlers derive a new sprint with the core's functions
 * and store it in the model; refresh then turns the model's state into texts and decides which
 * buttons show. A timer repeats refresh each second while the page is visible. now_ is the time of
 * the last refresh, and the handlers use it as the moment of the click. Logged sprints are read
 * back into records_ and drawn as lines below the form.
 */
#include "progress/LibrarySprints.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// Each entry carries the preset's value as item data, so the code reads numbers and never parses
// labels.
QComboBox* picker(const std::vector<quenbar::SprintPreset>& presets, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const auto& preset : presets) box->addItem(QString::fromStdString(preset.label), preset.value);
    return box;
}

// A value that is not among the presets leaves the box on its current entry.
void choose(QComboBox* box, uint32_t value) {
    const int index = box->findData(value);
    if (index >= 0) box->setCurrentIndex(index);
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

LibrarySprints::LibrarySprints(LibraryModel& model, quenbar::SprintPresets presets, QWidget* parent)
    : QWidget(parent), model_(model), presets_(std::move(presets)) {
    setObjectName(QStringLiteral("library-sprints"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(Space::even(Space::xl));
    auto* body = new QWidget(this);
    body->setMaximumWidth(540);
    body->setMinimumWidth(420);
    outer->addWidget(body, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    auto* title = new QLabel(uiText("Writing sprints"), body);
    title->setFont(Type::pageTitle());
    column->addWidget(title);

    auto* form = new QFormLayout();
    form->setSpacing(Space::m);
    duration_ = picker(presets_.durations, body);
    goal_ = picker(presets_.goals, body);
    // Restored before the signals are connected, so showing the stored setup does not write it
    // back to the model.
    choose(duration_, model_.sprintSetup().durationS);
    choose(goal_, model_.sprintSetup().wordGoal);
    form->addRow(uiText("Duration"), duration_);
    form->addRow(uiText("Word goal"), goal_);
    column->addLayout(form);
    // One handler serves both boxes and stores both values, whichever of them changed.
    const auto storeSetup = [this] {
        model_.setSprintSetup({duration_->currentData().toUInt(), goal_->currentData().toUInt()});
        refresh();
    };
    connect(duration_, &QComboBox::currentIndexChanged, this, storeSetup);
    connect(goal_, &QComboBox::currentIndexChanged, this, storeSetup);

    clock_ = new QLabel(body);
    clock_->setObjectName(QStringLiteral("library-sprint-clock"));
    clock_->setFont(Type::numbers());
    column->addWidget(clock_);
    bar_ = new QProgressBar(body);
    // The bar counts in thousandths: a progress of 0.4567 is set as 456.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    column->addWidget(bar_);
    words_ = new QLabel(body);
    words_->setFont(Type::body());
    column->addWidget(words_);

    buttonRow_ = new QWidget(body);
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    const auto add = [&](ButtonKind kind, const QString& label) {
        auto* button = new StyledButton(kind, label, buttonRow_);
        row->addWidget(button);
        return button;
    };
    start_ = add(ButtonKind::primary, uiText("Start"));
    pause_ = add(ButtonKind::secondary, uiText("Pause"));
    resume_ = add(ButtonKind::secondary, uiText("Resume"));
    stop_ = add(ButtonKind::secondary, uiText("Stop sprint"));
    log_ = add(ButtonKind::primary, uiText("Log"));
    reset_ = add(ButtonKind::quiet, uiText("Reset sprint"));
    row->addStretch(1);
    column->addWidget(buttonRow_);

    // The count is cleared before the new sprint is stored, so the sprint starts from 0 words. The
    // field is set separately because the model does not write to it.
    connect(start_, &StyledButton::clicked, this, [this] {
        model_.setSprintWords(0);
        wordsField_->setText(QLocale().toString(0));
        model_.setLibrarySprint(quenbar::bindings::sprintNew(model_.sprintSetup(), std::nullopt, 0, now_));
    });
    // Pause, resume and stop share one pattern: take the current sprint, let the core compute its
    // successor at now_, and store that. Without a sprint they do nothing.
    connect(pause_, &StyledButton::clicked, this, [this] {
        if (const auto sprint = model_.librarySprint())
            model_.setLibrarySprint(quenbar::bindings::sprintPause(*sprint, now_));
    });
    connect(resume_, &StyledButton::clicked, this, [this] {
        if (const auto sprint = model_.librarySprint())
            model_.setLibrarySprint(quenbar::bindings::sprintResume(*sprint, now_));
    });
    connect(stop_, &StyledButton::clicked, this, [this] {
        if (const auto sprint = model_.librarySprint())
            model_.setLibrarySprint(quenbar::bindings::sprintStop(*sprint, now_));
    });
    connect(log_, &StyledButton::clicked, this, &LibrarySprints::log);
    // Drops the sprint and its words without recording them; log is the path that keeps them.
    connect(reset_, &StyledButton::clicked, this, [this] {
        model_.setSprintWords(0);
        wordsField_->setText(QLocale().toString(0));
        model_.setLibrarySprint(std::nullopt);
    });

    auto* wordsForm = new QFormLayout();
    wordsField_ = new QLineEdit(QLocale().toString(static_cast<qulonglong>(model_.sprintWords())), body);
    wordsField_->setObjectName(QStringLiteral("library-sprint-words"));
    // Whole numbers only, with the locale's group separators.
    wordsField_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9") + QRegularExpression::escape(QLocale().groupSeparator()) +
                           QStringLiteral("]*")),
        wordsField_));
    // textEdited fires for typing but not for setText, so the resets elsewhere do not come back
    // through here. Text that is no number, such as an empty field, counts as 0. In an English
    // locale "1,200" gives 1200.
    connect(wordsField_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        bool ok = false;
        const qulonglong value = QLocale().toULongLong(typed, &ok);
        model_.setSprintWords(ok ? value : 0);
        refresh();
    });
    wordsForm->addRow(uiText("Words written"), wordsField_);
    column->addLayout(wordsForm);

    recentTitle_ = new QLabel(uiText("Recent sprints"), body);
    recentTitle_->setFont(Type::headline());
    column->addWidget(recentTitle_);
    recent_ = new QVBoxLayout();
    recent_->setSpacing(Space::xs);
    column->addLayout(recent_);
    column->addStretch(1);

    // Created stopped; showEvent starts it and hideEvent stops it.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &LibrarySprints::refresh);
    connect(&model_, &LibraryModel::librarySprintChanged, this, &LibrarySprints::refresh);
    // title is captured because it is a local and not a member. The record lines take their colour
    // when they are made, so a theme change makes them anew.
    followTheme(this, [this, title] {
        const Palette& colors = currentPalette();
        setTextColor(title, colors.ink);
        setTextColor(clock_, colors.ink);
        setTextColor(words_, colors.muted);
        setTextColor(recentTitle_, colors.ink);
        showRecords();
    });
    loadRecords();
    refresh();
}

// Takes the time first, so that the view and any later button click work from the same now_.
void LibrarySprints::refresh() {
    now_ = model_.nowMs();
    const auto& sprint = model_.librarySprint();
    const auto view = quenbar::bindings::sprintGoalText(sprint, model_.sprintSetup(), model_.sprintWords(), now_);
    clock_->setText(text(view.clock));
    bar_->setValue(static_cast<int>(view.progress * 1000));
    words_->setText(text(view.wordsLine) + QStringLiteral(" · ") + text(view.goalLine));
    // The setup can be changed just while there is no sprint, and words can be entered just while
    // there is one.
    duration_->setEnabled(!sprint);
    goal_->setEnabled(!sprint);
    wordsField_->setEnabled(sprint.has_value());
    using Phase = quenbar::SprintPhase;
    // Idle shows Start, running shows Pause and Stop sprint, paused shows Resume and Stop sprint,
    // and done shows Log and Reset sprint. Apart from Start, a button also needs a sprint in the
    // model.
    start_->setVisible(view.phase == Phase::idle);
    pause_->setVisible(sprint && view.phase == Phase::running);
    resume_->setVisible(sprint && view.phase == Phase::paused);
    stop_->setVisible(sprint && (view.phase == Phase::running || view.phase == Phase::paused));
    log_->setVisible(sprint && view.phase == Phase::done);
    reset_->setVisible(sprint && view.phase == Phase::done);
}

// Asks for 10 records; without a library the list becomes empty. A read that throws leaves the
// earlier records_ in place, and they are shown again.
void LibrarySprints::loadRecords() {
    model_.runAlerting([this] {
        const auto library = model_.library();
        records_ = library ? library->statsSprintTotals(10) : std::vector<quenbar::SprintRecord>{};
    });
    showRecords();
}

void LibrarySprints::showRecords() {
    // takeAt hands over the layout item but not its widget, so both are deleted here. Without the
    // first delete the old labels would stay on the page.
    while (auto* item = recent_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    recentTitle_->setVisible(!records_.empty());
    for (const auto& record : records_) {
        auto* line = new QLabel(text(record.words) + " " + text(record.time) + QStringLiteral(" · ") + text(record.wpm),
                                recentTitle_->parentWidget());
        line->setFont(Type::body());
        setTextColor(line, currentPalette().ink);
        recent_->addWidget(line);
    }
}

void LibrarySprints::log() {
    const auto sprint = model_.librarySprint();
    if (!sprint) return;
    // A failure keeps the sprint and the words, so "Log" can be pressed again.
    const bool stored = model_.runAlerting([&] {
        if (const auto library = model_.library()) library->statsRecordSession(*sprint, model_.sprintWords(), now_);
    });
    // From here on the sprint is stored. Clearing the words and the sprint takes Log away, which
    // keeps the same sprint from being recorded twice, and the list is then read again to include
    // it.
    if (!stored) return;
    model_.setSprintWords(0);
    wordsField_->setText(QLocale().toString(0));
    model_.setLibrarySprint(std::nullopt);
    loadRecords();
}

std::vector<StyledButton*> LibrarySprints::buttons() const {
    std::vector<StyledButton*> shown;
    // Visibility is asked relative to the row, so the answer is right even while the whole page is
    // hidden. The order is that of the row.
    for (auto* button : {start_, pause_, resume_, stop_, log_, reset_})
        if (button->isVisibleTo(buttonRow_)) shown.push_back(button);
    return shown;
}

// Compares with the text on the button, which is the translated one. A button hidden in the
// current phase is not found and gives null.
StyledButton* LibrarySprints::button(const QString& label) const {
    for (auto* button : buttons())
        if (button->text() == label) return button;
    return nullptr;
}

QStringList LibrarySprints::recentLines() const {
    QStringList lines;
    // Reads the labels from the layout, so the lines come in the order shown.
    for (int i = 0; i < recent_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(recent_->itemAt(i)->widget())) lines << label->text();
    return lines;
}

void LibrarySprints::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Brings the clock up to date at once, without waiting a second for the first tick. Time is
    // read from the model and not counted in ticks, so a spell with the page hidden is not lost.
    refresh();
    timer_->start();
}

void LibrarySprints::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
