/*
 * Shows a writing sprint on one of two pages: a setup form while idle, and a clock with its
 * buttons once a sprint exists. refresh takes the time and word count from the model, has them
 * turned into a view together with the sprint, and stores all three. The button handlers work from
 * these stored values and hand the changed sprint back to the model, whose change signal leads to
 * refresh again. A one-second timer drives the same refresh while the widget is visible.
 */
#include "draft/DraftSprint.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// Each item shows the preset's label and carries its value as item data, which chosenSetup reads
// back. If no preset equals `chosen`, the box stays on its first item, as Qt selects the first one
// added; if several do, the last one wins.
QComboBox* picker(const std::vector<quenbar::SprintPreset>& presets, uint32_t chosen, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const auto& preset : presets) {
        box->addItem(QString::fromStdString(preset.label), preset.value);
        if (preset.value == chosen) box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

}  // namespace

DraftSprint::DraftSprint(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), presets_(quenbar::bindings::sprintSessionPresets()) {
    setObjectName(QStringLiteral("draft-sprint"));
    setMinimumWidth(240);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::l));
    column->setSpacing(Space::m);

    setupPage_ = new QWidget(this);
    auto* form = new QFormLayout(setupPage_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(Space::m);
    duration_ = picker(presets_.durations, presets_.defaultSetup.durationS, setupPage_);
    goal_ = picker(presets_.goals, presets_.defaultSetup.wordGoal, setupPage_);
    form->addRow(uiText("Duration"), duration_);
    form->addRow(uiText("Word goal"), goal_);
    start_ = new StyledButton(ButtonKind::primary, uiText("Start sprint"), setupPage_);
    form->addRow(start_);
    connect(start_, &StyledButton::clicked, this, &DraftSprint::start);
    column->addWidget(setupPage_);

    runPage_ = new QWidget(this);
    auto* run = new QVBoxLayout(runPage_);
    run->setContentsMargins(0, 0, 0, 0);
    run->setSpacing(Space::m);
    clock_ = new QLabel(runPage_);
    clock_->setObjectName(QStringLiteral("sprint-clock"));
    // Digits of one width, so the clock does not jitter as it counts down.
    clock_->setFont(Font::system(28, QFont::DemiBold));
    run->addWidget(clock_);
    goalLine_ = new QLabel(runPage_);
    goalLine_->setFont(Type::body());
    run->addWidget(goalLine_);
    pause_ = new StyledButton(ButtonKind::secondary, uiText("Pause"), runPage_);
    connect(pause_, &StyledButton::clicked, this, &DraftSprint::pauseOrResume);
    run->addWidget(pause_);
    finish_ = new StyledButton(ButtonKind::primary, uiText("Stop sprint"), runPage_);
    connect(finish_, &StyledButton::clicked, this, &DraftSprint::finish);
    run->addWidget(finish_);
    column->addWidget(runPage_);
    column->addStretch(1);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &DraftSprint::refresh);
    connect(&model_, &LibraryModel::draftSprintChanged, this, &DraftSprint::refresh);
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setTextColor(clock_, colors.ink);
        setTextColor(goalLine_, colors.muted);
    });
    // Picks the page before the widget is first shown; until then both would count as visible.
    refresh();
}

quenbar::SprintSetup DraftSprint::chosenSetup() const {
    // A box without items has no current data, which converts to 0.
    return {duration_->currentData().toUInt(), goal_->currentData().toUInt()};
}

void DraftSprint::refresh() {
    now_ = model_.nowMs();
    words_ = model_.sprintBook();
    // The view is made from the same time and word count that are kept for the handlers, so the
    // screen and the next action agree.
    view_ = quenbar::bindings::sprintProgressText(model_.draftSprint(), words_, now_);
    const bool idle = view_.phase == quenbar::SprintPhase::idle;
    setupPage_->setVisible(idle);
    runPage_->setVisible(!idle && model_.draftSprint().has_value());
    // The run page is hidden by now, so its labels may keep their old text until the next sprint.
    if (idle) return;
    clock_->setText(QString::fromStdString(view_.clock));
    goalLine_->setText(QString::fromStdString(view_.goalLabel));
    const bool done = view_.phase == quenbar::SprintPhase::done;
    pause_->setVisible(!done);
    pause_->setText(view_.phase == quenbar::SprintPhase::paused ? uiText("Resume") : uiText("Pause"));
    finish_->setText(done ? uiText("Log sprint") : uiText("Stop sprint"));
}

void DraftSprint::start() {
    // Brings the word count and time up to date first, as both become the sprint's starting point
    // and the last tick may be almost a second old.
    refresh();
    model_.setDraftSprint(quenbar::bindings::sprintNew(chosenSetup(), model_.selectedBookID(), words_, now_));
}

void DraftSprint::pauseOrResume() {
    const auto& sprint = model_.draftSprint();
    if (!sprint) return;
    // The phase of the last refresh decides: paused resumes, anything else pauses. It is the same
    // phase that chose the button's label.
    model_.setDraftSprint(view_.phase == quenbar::SprintPhase::paused ? quenbar::bindings::sprintResume(*sprint, now_)
                                                                       : quenbar::bindings::sprintPause(*sprint, now_));
}

void DraftSprint::finish() {
    const auto sprint = model_.draftSprint();
    if (!sprint) return;
    // Stopping and logging are separate presses. The first hands the stopped sprint back to the
    // model and returns; a press once the phase reads done goes on to the log below.
    if (view_.phase != quenbar::SprintPhase::done) {
        model_.setDraftSprint(quenbar::bindings::sprintStop(*sprint, now_));
        return;
    }
    // A failed log keeps the sprint, so the writer can log it again.
    const bool logged = model_.runAlerting([&] {
        if (const auto library = model_.library()) library->sprintRecord(*sprint, words_, now_);
    });
    if (logged) model_.setDraftSprint(std::nullopt);
}

void DraftSprint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer's first tick comes a full second after it starts, so the page is redrawn at once
    // instead of showing old values until then.
    refresh();
    timer_->start();
}

void DraftSprint::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
