/*
 * Shows a checklist fetched from the library and writes the user's ticks back to it. refresh()
 * asks on a worker and delivers through setCard(), while markStep() and dismiss() call the library
 * directly and then use setCard() too. setCard() is the one place that replaces the card; it
 * rebuilds the widgets from scratch and tells listeners. A generation counter ties these paths
 * together, so a slow fetch can't undo a newer change.
 */
#include "library_screens/GettingStartedCard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/ProgressBar.h"
#include "library/LibraryModel.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

GettingStartedCard::GettingStartedCard(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("getting-started"));
    column_->setContentsMargins(0, 0, 0, 0);
    connect(&model_, &LibraryModel::booksChanged, this, &GettingStartedCard::refresh);
    // The colours are put in while the widgets are built, so a theme change builds them again. The
    // card stays empty until the first fetch below has answered.
    followTheme(this, [this] { rebuild(); });
    refresh();
}

void GettingStartedCard::refresh() {
    const auto library = model_.library();
    if (!library) return;
    // Each fetch carries its own number. If a second refresh() starts while the first still runs,
    // the counter goes from 1 to 2, and the first answer, carrying 1, is dropped when it arrives.
    const int generation = ++generation_;
    const QPointer<GettingStartedCard> self(this);
    // The worker is given its own copy of the library pointer and doesn't touch the card, which
    // may be destroyed meanwhile.
    quenbar::background::run(this, [library]() -> std::optional<quenbar::GettingStarted> {
        try {
            return library->firstRunGettingStarted();
        } catch (const std::exception&) {
            // No card rather than a message.
            return std::nullopt;
        }
    }, [self, generation](const std::optional<quenbar::GettingStarted>& card) {
        if (!self || generation != self->generation_) return;
        // An equal card is left alone, which spares a rebuild under the user's hands and a
        // needless cardChanged().
        if (card != self->card_) self->setCard(card);
    });
}

void GettingStartedCard::markStep(quenbar::ChecklistStepId step, bool done) {
    const auto library = model_.library();
    if (!library) {
        setCard(std::nullopt);
        return;
    }
    std::optional<quenbar::GettingStarted> card;
    if (model_.runAlerting([&] { card = library->firstRunMarkStep(step, done); })) {
        // A fetch begun before this change may still bring the old state; the new number makes its
        // answer void.
        ++generation_;
        setCard(card);
    } else {
        // The checkbox has already flipped by itself. Building again from the unchanged card_ puts
        // it back to the stored state.
        rebuild();
    }
}

// Other kinds of action are passed over without effect.
void GettingStartedCard::perform(const quenbar::ChecklistAction& action) {
    if (const auto* open = std::get_if<quenbar::ChecklistAction::openBook>(&action.value))
        model_.selectBook(open->projectId);
    else if (const auto* settings = std::get_if<quenbar::ChecklistAction::bookSettings>(&action.value))
        model_.setBookForm(LibraryModel::BookForm::settings(settings->projectId));
}

void GettingStartedCard::dismiss() {
    const auto library = model_.library();
    // When the library refuses, the card stays. With no library there is nothing to record, and
    // the card is just taken away.
    if (library && !model_.runAlerting([&] { library->firstRunChecklistDismiss(); })) return;
    ++generation_;
    setCard(std::nullopt);
}

void GettingStartedCard::setCard(std::optional<quenbar::GettingStarted> card) {
    card_ = std::move(card);
    rebuild();
    emit cardChanged();
}

void GettingStartedCard::rebuild() {
    if (shown_) {
        // The change may come from a switch or button inside it.
        expanded_ = shown_->findChild<DisclosureGroup*>() && shown_->findChild<DisclosureGroup*>()->expanded();
        // Hidden at once so that the old content doesn't show beside the new; the deletion waits
        // for the event loop, because a signal from one of its children may still be running.
        shown_->hide();
        shown_->deleteLater();
        shown_ = nullptr;
    }
    // The whole widget is hidden when there is nothing to show, so that it takes no space in the
    // layout around it.
    setVisible(card_ && card_->visible);
    if (!card_ || !card_->visible) return;
    const Palette& colours = currentPalette();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(Space::sides(0, Space::s));
    column->setSpacing(Space::s);
    auto* bar = new ProgressBar(card_->fraction, &Palette::accent, &Palette::border, 6, body);
    bar->setMaximumWidth(420);
    column->addWidget(bar);
    // The closing words come on top of the steps, not instead of them, so a step can still be
    // unticked.
    if (card_->allDone) {
        auto* title = new QLabel(text(card_->allSetTitle), body);
        title->setFont(Type::headline());
        column->addWidget(title);
        auto* allSet = new QLabel(text(card_->allSetBody), body);
        allSet->setFont(Type::body());
        column->addWidget(allSet);
    }
    for (const quenbar::ChecklistStep& step : card_->steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(Space::m);
        auto* toggle = new QCheckBox(text(step.label), body);
        toggle->setObjectName(QStringLiteral("checklist-") + QString::number(static_cast<int>(step.step)));
        // Set before the signal is connected; the other way round, each finished step would call
        // markStep() during the build.
        toggle->setChecked(step.done);
        toggle->setToolTip(text(step.description));
        // The step id is copied because step refers into card_, which markStep() replaces. The
        // action below is copied for the same reason.
        connect(toggle, &QCheckBox::toggled, this,
                [this, id = step.step](bool on) { markStep(id, on); });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        if (step.cta) {
            auto* cta = new StyledButton(ButtonKind::quiet, text(step.cta->label), body);
            connect(cta, &QAbstractButton::clicked, this, [this, action = step.cta->action] { perform(action); });
            row->addWidget(cta, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    auto* dismissButton = new StyledButton(ButtonKind::secondary, text(card_->dismissLabel), body);
    dismissButton->setObjectName(QStringLiteral("checklist-dismiss"));
    connect(dismissButton, &QAbstractButton::clicked, this, &GettingStartedCard::dismiss);
    column->addWidget(dismissButton, 0, Qt::AlignLeft);

    auto* group = new DisclosureGroup(text(card_->title) + QStringLiteral(" · ") + text(card_->progressLabel), body, this);
    group->heading()->setFont(Type::headline());
    group->setExpanded(expanded_);
    setTextColor(group->heading(), colours.ink);
    shown_ = group;
    column_->addWidget(group);
}
