/*
 * Follows the library model to decide which tour fits the screen in view and whether to offer it.
 * The connected model changes work the offer out afresh, so the strip keeps no state of its own
 * that could go stale. An accepted offer and a help item both lead to setOfferedHelp, the one
 * place where an overlay is made or let go, and the overlay reports back through closeTour. The
 * library stores which tours were seen, while dismissedTour_ lasts only as long as this object.
 */
#include "shell/ScreenTourHost.h"

#include <QBoxLayout>
#include <QLabel>

#include <quenbar/bindings.h>

#include "controls/ButtonStyles.h"
#include "controls/PromptSurface.h"
#include "library/LibraryModel.h"
#include "controls/TourSpotlight.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

ScreenTourHost::ScreenTourHost(LibraryModel& model, QWidget& host, QBoxLayout& column, int stripIndex)
    : QObject(&host), model_(model), host_(host), strip_(new PromptSurface(&host)) {
    strip_->setObjectName(QStringLiteral("screen-tour-offer"));
    strip_->setAccessibleName(QStringLiteral("screen-tour-offer"));
    const quenbar::TourOffer offer = quenbar::bindings::helpTourOffer();
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(Space::sides(Space::m, Space::xs));
    row->setSpacing(Space::s);
    auto* question = new QLabel(text(offer.text), strip_);
    question->setFont(Type::body());
    row->addWidget(question, 0, Qt::AlignVCenter);
    auto* show = new StyledButton(ButtonKind::primary, text(offer.show), strip_);
    show->setObjectName(QStringLiteral("screen-tour-show"));
    auto* decline = new StyledButton(ButtonKind::secondary, text(offer.decline), strip_);
    decline->setObjectName(QStringLiteral("screen-tour-decline"));
    row->addWidget(show, 0, Qt::AlignVCenter);
    row->addWidget(decline, 0, Qt::AlignVCenter);
    row->addStretch(1);
    connect(show, &QAbstractButton::clicked, this, [this] { answerOffer(true); });
    connect(decline, &QAbstractButton::clicked, this, [this] { answerOffer(false); });
    holder_ = new QWidget(&host);
    auto* frame = new QVBoxLayout(holder_);
    frame->setContentsMargins(Space::sides(Space::s, Space::xs));
    frame->addWidget(strip_);
    column.insertWidget(stripIndex, holder_);
    // The list deduces one type for all its entries, so a signal added here needs the same
    // signature as the others.
    for (auto changed : {&LibraryModel::needsFirstRunChanged, &LibraryModel::selectedBookIDChanged,
                         &LibraryModel::workspaceChanged, &LibraryModel::librarySectionChanged,
                         &LibraryModel::screenIdChanged, &LibraryModel::libraryChanged})
        connect(&model_, changed, this, &ScreenTourHost::showOffer);
    connect(&model_, &LibraryModel::helpItemChanged, this, &ScreenTourHost::handleHelpItem);
    // Sets the first state, as no model change may come before the window is shown.
    showOffer();
}

std::optional<quenbar::WriterTour> ScreenTourHost::currentTour() const {
    // Neither the first run nor the editor has a tour, whatever book or section is selected behind
    // them.
    if (model_.needsFirstRun() || model_.workspace() == LibraryModel::Workspace::editor) return std::nullopt;
    std::string key;
    if (!model_.selectedBookID()) {
        switch (model_.librarySection()) {
            case LibraryModel::LibrarySection::library: key = "dashboard"; break;
            case LibraryModel::LibrarySection::series: key = "series"; break;
            // Leaves the key empty, and helpScreenKind settles what that means.
            case LibraryModel::LibrarySection::sprints: break;
        }
    } else {
        const auto screen = model_.currentScreen();
        // An open book without a current screen counts as its writing screen.
        key = screen ? screen->mode : std::string("write");
    }
    return quenbar::bindings::helpScreenKind(key);
}

bool ScreenTourHost::offersTour() const {
    const auto tour = currentTour();
    // The library's own tour starts only from the Help menu.
    if (!tour || *tour == quenbar::WriterTour::library || tour == dismissedTour_) return false;
    const auto& library = model_.library();
    if (!library) return false;
    try {
        // A first run that is still due hides the offer, and so does a failure to find out.
        if (library->firstRunDue()) return false;
    } catch (const std::exception&) {
        return false;
    }
    bool seen = false;
    try {
        seen = library->guideTourSeen(*tour);
    } catch (const std::exception&) {
        // The opposite choice from the check above: when the seen mark can't be read, the tour
        // counts as unseen and may still be offered.
        seen = false;
    }
    // The middle argument is false for a tour without steps, so the decision takes account of
    // whether there is anything to show.
    return quenbar::bindings::helpTourProgress(true, !quenbar::bindings::helpTourSteps(*tour).empty(), seen);
}

void ScreenTourHost::showOffer() {
    const bool offered = offersTour();
    holder_->setVisible(offered);
    strip_->setVisible(offered);
}

void ScreenTourHost::markSeen(quenbar::WriterTour tour) {
    const auto library = model_.library();
    if (library) model_.runAlerting([&] { library->guideMarkTourSeen(tour); });
}

void ScreenTourHost::answerOffer(bool show) {
    // Worked out anew at the click, so the answer counts for the screen in view at that moment.
    const auto tour = currentTour();
    if (!tour) return;
    // Answered either way, even when storing the answer failed.
    markSeen(*tour);
    // Holds one tour, the last one answered. For tours answered earlier, the seen mark in the
    // library is what keeps the strip away.
    dismissedTour_ = tour;
    if (show) setOfferedHelp(tour);
    showOffer();
}

void ScreenTourHost::handleHelpItem() {
    const auto& item = model_.helpItem();
    // Clearing the item below is a change too, and an empty item needs no handling.
    if (!item) return;
    // Items with another action stay in the model untouched.
    if (item->action != quenbar::HelpAction::quickTour && item->action != quenbar::HelpAction::thisScreen) return;
    const auto tour = currentTour();
    // The action has been read by now, since item may refer to the model's own value. Clearing it
    // lets the same help item be asked for again.
    model_.setHelpItem(std::nullopt);
    setOfferedHelp(tour ? *tour : quenbar::WriterTour::library);
}

void ScreenTourHost::setOfferedHelp(std::optional<quenbar::WriterTour> tour) {
    offeredHelp_ = tour;
    // Deleted later because closeTour runs inside the overlay's own callback, and deleting at once
    // would destroy the object whose code is still running.
    if (spotlight_) spotlight_->deleteLater();
    spotlight_ = nullptr;
    if (!tour) return;
    spotlight_ = new TourSpotlight(host_, quenbar::bindings::helpTourSteps(*tour),
                                   [this](bool finished) { closeTour(finished); });
}

void ScreenTourHost::closeTour(bool finished) {
    // Has to read offeredHelp_ before the next line clears it. A tour left early is not marked
    // here.
    if (finished && offeredHelp_) markSeen(*offeredHelp_);
    setOfferedHelp(std::nullopt);
}
