/*
 * Shows a bar with writing prompts when the model says the writer has stalled. While the widget
 * shows, a timer feeds the model the time and whether the app is in view; the model's signals then
 * lead to refresh(), which shows or hides the inner card. Picking a prompt types it into the
 * active editor, and the two buttons pass the dismissal to the model.
 */
#include "progress/StuckStartersCard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <quenbar/bindings.h>

#include "ProseTextView.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

StuckStartersCard::StuckStartersCard(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), starters_(quenbar::bindings::starterPrompts()) {
    setObjectName(QStringLiteral("stuck-starters"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The visible part is a child of its own, because the timer follows the outer widget's show
    // and hide events. Hiding the outer widget instead would stop the checks, and the card could
    // not come back by itself.
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("stuck-starters-card"));
    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(Space::sides(Space::l, Space::s));
    auto* prompt = new QLabel(uiText("Stuck? Pick a starter."), card_);
    prompt->setFont(Type::body());
    row->addWidget(prompt);
    menu_ = new QPushButton(uiText("Starters"), card_);
    auto* items = new QMenu(menu_);
    items->setToolTipsVisible(true);
    for (const auto& starter : starters_) {
        QAction* action = items->addAction(QString::fromStdString(starter.label));
        action->setObjectName(QString::fromStdString(starter.id));
        action->setToolTip(QString::fromStdString(starter.hint));
        // Each action keeps its own copy of the starter, so it does not depend on the loop
        // variable.
        connect(action, &QAction::triggered, this, [this, starter] { choose(starter); });
    }
    menu_->setMenu(items);
    row->addWidget(menu_);
    notNow_ = new StyledButton(ButtonKind::secondary, uiText("Not now"), card_);
    never_ = new StyledButton(ButtonKind::quiet, uiText("Don’t show this again"), card_);
    connect(notNow_, &StyledButton::clicked, this, [this] {
        // The flag is the only difference between the two buttons: false for now, true for good.
        model_.runAlerting([this] { model_.dismissStuckNudge(false); });
    });
    connect(never_, &StyledButton::clicked, this, [this] {
        model_.runAlerting([this] { model_.dismissStuckNudge(true); });
    });
    row->addWidget(notNow_);
    row->addWidget(never_);
    row->addStretch(1);
    outer->addWidget(card_);

    timer_ = new QTimer(this);
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, &StuckStartersCard::check);
    connect(&model_, &LibraryModel::showStuckNudgeChanged, this, &StuckStartersCard::refresh);
    connect(&model_, &LibraryModel::focusModeChanged, this, &StuckStartersCard::refresh);
    followTheme(this, [this, prompt] {
        const Palette& colors = currentPalette();
        setTextColor(prompt, colors.ink);
        // The selector names the card, so the top border is not drawn around the label and buttons
        // inside it too.
        card_->setStyleSheet(QStringLiteral("QWidget#stuck-starters-card { background: %1; border-top: 1px solid %2; }")
                                 .arg(colors.surfaceRaised.name(), colors.border.name()));
    });
    // The signals report only changes, so the state at the start is read here.
    refresh();
}

void StuckStartersCard::refresh() { card_->setVisible(model_.showStuckNudge() && !model_.focusMode()); }

void StuckStartersCard::check() {
    const QWidget* window = QApplication::activeWindow();
    // Counts as visible only when the app is active and has a visible active window; the model is
    // told either way and gets false when the writer is elsewhere.
    const bool visible = QApplication::applicationState() == Qt::ApplicationActive && window && window->isVisible();
    model_.checkStuckNudge(model_.nowMs(), visible);
}

void StuckStartersCard::choose(const quenbar::StarterPrompt& starter) {
    auto* editor = LibraryModel::keyWindowEditor();
    // Without an editor in the key window the choice does nothing.
    if (!editor) return;
    // The menu had the focus, so it is given back and the writer can type on after the inserted
    // text.
    editor->setFocus();
    // Typed like any other text: one undo step, saved, and the card goes with the edit.
    editor->insertText(QString::fromStdString(starter.insert));
}

void StuckStartersCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void StuckStartersCard::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}
