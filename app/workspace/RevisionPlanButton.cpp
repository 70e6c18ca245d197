/*
 * Makes a tool button whose label carries a book's progress through its revision goal. The
 * progress is read from the library while the button is built and has to be there before the label
 * is set; afterwards a theme change touches only the icon and the text colour. A click passes the
 * book's id to the model.
 */
#include "workspace/RevisionPlanButton.h"

#include <QLocale>
#include <algorithm>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

RevisionPlanButton::RevisionPlanButton(LibraryModel& model, const quenbar::ProjectSummary& book, QWidget* parent)
    : QToolButton(parent), model_(model), book_(book) {
    setObjectName(QStringLiteral("revisionPlanButton"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(Type::caption());
    setIconSize(QSize(14, 14));
    readProgress();
    setText(uiText("Revision plan") + next_);
    connect(this, &QToolButton::clicked, &model_, [this] { model_.setRevisionPlanBook(book_.id); });
    followTheme(this, [this] {
        const Palette& colors = currentPalette();
        setIcon(icons::icon(QStringLiteral("checklist"), colors.ink2, 14));
        setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colors.ink2.name()));
    });
}

void RevisionPlanButton::readProgress() {
    next_.clear();
    if (!model_.library()) return;
    std::optional<quenbar::RevisionPlan> plan;
    try {
        plan = model_.library()->revisionPlan(book_.id);
    } catch (const std::exception&) {
        // The label then goes without the progress; the sheet says what is wrong.
        return;
    }
    if (!plan) return;
    // A goal id missing from this list leaves next_ empty, like a book without a plan.
    for (const auto& goal : quenbar::bindings::revisionGoals()) {
        if (goal.id != plan->goal) continue;
        // The goal's steps are counted, not the entries of plan->done, so a doubled or unknown id
        // cannot lift the count above the total: steps a, b, c, d with done a, a, x give 1/4.
        const auto done = std::count_if(goal.steps.begin(), goal.steps.end(), [&](const quenbar::RevisionStep& step) {
            return std::find(plan->done.begin(), plan->done.end(), step.id) != plan->done.end();
        });
        const QLocale digits;
        next_ = QStringLiteral(" \u00b7 %1/%2")
                    .arg(digits.toString(qlonglong(done)), digits.toString(qlonglong(goal.steps.size())));
        return;
    }
}
