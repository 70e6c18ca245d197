/*
 * Keeps one book's workspace in step with the shared model. Signals from the model run the refresh
 * and present methods, which read the current state afresh and make, show or drop widgets to match
 * it. What the user does in the widgets goes back to the model, and its signals bring the change
 * round to this view. The sheets follow one pattern: a value outside the view asks for the sheet,
 * and the sheet's finished signal withdraws that request, so the two cannot drift apart.
 */
#include "workspace/BookView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ai_reports_service/GuardianReview.h"
#include "workspace/ChapterCelebrationSheet.h"
#include "workspace/RevisionPlanButton.h"
#include "bible/PlanningDockView.h"
#include "draft/DraftSidePanel.h"
#include "library/LibraryModel.h"
#include "workspace/ScreenContent.h"
#include "navigation/PlanScreenPicker.h"
#include "navigation/ScreenRowView.h"
#include "navigation/ToolRail.h"
#include "progress/ManuscriptMilestoneBanner.h"

BookView::BookView(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent)
    : QWidget(parent),
      model_(model),
      book_(book),
      screenRow_(new ScreenRowView(
          [this](const quenbar::ProjectSummary& shown) { return new RevisionPlanButton(model_, shown); }, this)),
      workingArea_(new QHBoxLayout),
      content_(new ScreenContent(model, theme, this)),
      toolRail_(new ToolRail(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    screenRow_->setObjectName(QStringLiteral("quenbar-tour-surface-row"));
    screenRow_->setBook(book_);
    column->addWidget(screenRow_);
    // The slot holds the banner's place between the row and the working area; it stays empty until
    // refreshBanner adds a banner.
    bannerSlot_ = new QVBoxLayout;
    bannerSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bannerSlot_);
    workingArea_->setContentsMargins(0, 0, 0, 0);
    workingArea_->setSpacing(0);
    // The stretch gives the content all spare width. It is item 0 of this layout, which
    // refreshPanels relies on when it inserts the side panel at 1.
    workingArea_->addWidget(content_, 1);
    toolRail_->setObjectName(QStringLiteral("quenbar-tour-layout-tools"));
    workingArea_->addWidget(toolRail_);
    column->addLayout(workingArea_, 1);

    connect(screenRow_, &ScreenRowView::selectScreen, &model_,
            [this](const QString& id) { model_.selectScreen(id.toStdString()); });
    for (auto changed : {&LibraryModel::stageChanged, &LibraryModel::screenIdChanged, &LibraryModel::focusModeChanged,
                         &LibraryModel::pinsRevisionChanged})
        connect(&model_, changed, this, &BookView::refreshScreens);
    connect(&model_, &LibraryModel::libraryChanged, this, &BookView::refreshScreens);
    connect(screenRow_, &ScreenRowView::pickingChanged, this, &BookView::presentPicker);
    connect(toolRail_, &ToolRail::togglePanel, &model_, &LibraryModel::togglePanel);
    connect(toolRail_, &ToolRail::helpChosen, &model_,
            [this](const quenbar::HelpItem& item) { model_.setHelpItem(item); });
    for (auto changed : {&LibraryModel::stageChanged, &LibraryModel::openPanelChanged, &LibraryModel::focusModeChanged,
                         &LibraryModel::screenIdChanged})
        connect(&model_, changed, this, &BookView::refreshPanels);
    // The zero timer waits for the event loop, so whoever set the celebration finishes first.
    // presentCelebration then reads the value as it stands at that moment, and opens nothing if it
    // was cleared meanwhile.
    connect(&model_.chapterList(), &ChapterListModel::pendingCelebrationChanged, this,
            [this] { QTimer::singleShot(0, this, &BookView::presentCelebration); });
    connect(&model_, &LibraryModel::showBookSearchChanged, this, &BookView::presentSearch);
    connect(&model_, &LibraryModel::showBookReplaceChanged, this, &BookView::presentReplace);
    connect(&model_, &LibraryModel::revisionPlanBookChanged, this, &BookView::presentRevisionPlan);
    // A saved plan changes the book's summary: the row's button reads its progress again.
    connect(&model_, &LibraryModel::booksChanged, this, [this] {
        // The selection may already be empty or another book, whose summary must not reach this
        // row.
        const auto shown = model_.selectedBook();
        if (shown && shown->id == book_.id) screenRow_->setBook(shown);
        reloadGuardian();
    });

    // Escape ends focus mode; otherwise the key is left to whoever else wants it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // A disabled shortcut does not take the key, so outside focus mode Escape still reaches the
    // focused widget.
    escape->setEnabled(model_.focusMode());
    connect(&model_, &LibraryModel::focusModeChanged, escape, [this, escape] { escape->setEnabled(model_.focusMode()); });
    connect(escape, &QShortcut::activated, &model_,
            [this] { model_.performEditorCommand(quenbar::FormatCommand::focusMode); });

    // Signals report only later changes, so state set before this view existed is picked up here.
    // This must follow the layout code, because refreshScreens ends in refreshBanner, which adds
    // to bannerSlot_.
    refreshScreens();
    refreshPanels();
    presentSearch();
    presentReplace();
    presentRevisionPlan();
    reloadGuardian();
}

// Focus mode alone is not enough: on any other screen the row and the rail stay visible.
bool BookView::focusWriting() const { return model_.focusMode() && LibraryModel::isDraftScreen(model_.currentScreen()); }

void BookView::refreshScreens() {
    screenRow_->setVisible(!focusWriting());
    screenRow_->setScreens(model_.layoutScreens(model_.currentLayout()));
    screenRow_->setScreenId(model_.screenId());
    refreshBanner();
}

void BookView::refreshBanner() {
    const bool wanted =
        !focusWriting() && LibraryModel::isDraftScreen(model_.currentScreen()) && model_.library() != nullptr;
    // Nothing to do when wish and state agree. With a banner up, isNull() is false, so its
    // negation equals a true wanted and the banner is kept with what it has read.
    if (wanted == !banner_.isNull()) return;
    if (!wanted) {
        banner_->hide();
        banner_->deleteLater();
        // Cleared at once, since the widget lives on until the event loop deletes it and a call
        // before then must see no banner.
        banner_ = nullptr;
        return;
    }
    // Each showing starts afresh, with no offer read yet.
    banner_ = new ManuscriptMilestoneBanner(model_, book_, this);
    bannerSlot_->addWidget(banner_);
}

// Works out which panels the rail may offer and which one is open, then replaces the side panel
// only if that differs from the one shown.
void BookView::refreshPanels() {
    std::vector<quenbar::RailPanel> rail;
    for (quenbar::RailPanel panel : model_.currentLayout().rail)
        if (DraftSidePanel::offers(panel) || PlanningDockView::offers(panel)) rail.push_back(panel);
    const bool shown = !focusWriting() && !rail.empty();
    toolRail_->setVisible(shown);
    const auto screen = model_.currentScreen();
    toolRail_->setHelpContext({true, quenbar::bindings::helpScreenKind(screen ? screen->mode : "dashboard").has_value(),
                               quenbar::bindings::helpReleaseNotes().has_value()});
    toolRail_->setRail(rail);
    auto panel = model_.openPanel();
    // Only the local copy is cleared, when the rail is hidden or lacks the panel. The model keeps
    // its choice, so a later refresh can show the panel again, for example after focus writing
    // ends.
    if (!shown || (panel && std::find(rail.begin(), rail.end(), *panel) == rail.end())) panel.reset();
    toolRail_->setOpenPanel(panel);
    // The same panel stays as it is; rebuilding it at each screen change would lose its state.
    if (sidePanel_ && panel && sidePanel_->panel() == *panel) return;
    // Closing comes from the panel's own button: let its click finish first.
    if (sidePanel_) {
        sidePanel_->hide();
        sidePanel_->deleteLater();
        sidePanel_ = nullptr;
    }
    if (!panel) return;
    sidePanel_ = new SidePanel(*panel, model_, this);
    connect(sidePanel_, &SidePanel::togglePanel, &model_, &LibraryModel::togglePanel);
    // Position 1 lies between the content at 0 and the rail. A replaced panel still awaiting
    // deletion is pushed to 2, hidden and taking no room.
    workingArea_->insertWidget(1, sidePanel_);
}

void BookView::presentCelebration() {
    const auto& celebration = model_.chapterList().pendingCelebration();
    if (!celebration) {
        // Something other than the sheet cleared the celebration, so the sheet closes too.
        if (celebration_) celebration_->reject();
        return;
    }
    if (celebration_) return;
    celebration_ = new ChapterCelebrationSheet(*celebration, this);
    celebration_->setAttribute(Qt::WA_DeleteOnClose);
    // Done, Escape or closing the window all end the celebration.
    connect(celebration_, &QDialog::finished, &model_,
            [this] { model_.chapterList().setPendingCelebration(std::nullopt); });
    celebration_->open();
}

void BookView::presentPicker() {
    if (!screenRow_->picking()) {
        // The dialog is already hidden when it emits finished, so the call that follows from
        // setPicking(false) finds nothing visible and does not reject twice.
        if (picker_ && picker_->isVisible()) picker_->reject();
        return;
    }
    // Visibility is tested as well as the pointer, because a closed dialog stays allocated until
    // its deferred deletion. The pointer alone would block a quick reopening.
    if (picker_ && picker_->isVisible()) return;
    picker_ = new PlanScreenPicker(model_, this);
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker_, &QDialog::finished, screenRow_, [this] { screenRow_->setPicking(false); });
    picker_->open();
}

void BookView::presentSearch() {
    if (!model_.showBookSearch()) {
        if (search_ && search_->isVisible()) search_->reject();
        return;
    }
    if (search_ && search_->isVisible()) return;
    // Without a library there is nothing to search: the request is dropped.
    if (!model_.library()) {
        // Clearing the flag matters: left set, it would stay true with no sheet up, and setting it
        // again might signal no change.
        model_.setShowBookSearch(false);
        return;
    }
    search_ = new ManuscriptSearch(model_.library(), book_.id, model_, this);
    search_->setAttribute(Qt::WA_DeleteOnClose);
    connect(search_, &QDialog::finished, this, [this] { model_.setShowBookSearch(false); });
    search_->open();
}

// Works like presentSearch but on its own flag, so closing one sheet leaves the other's request
// alone.
void BookView::presentReplace() {
    if (!model_.showBookReplace()) {
        if (replace_ && replace_->isVisible()) replace_->reject();
        return;
    }
    if (replace_ && replace_->isVisible()) return;
    if (!model_.library()) {
        model_.setShowBookReplace(false);
        return;
    }
    replace_ = new ManuscriptReplace(model_.library(), book_.id, model_, this);
    replace_->setAttribute(Qt::WA_DeleteOnClose);
    connect(replace_, &QDialog::finished, this, [this] { model_.setShowBookReplace(false); });
    replace_->open();
}

void BookView::presentRevisionPlan() {
    // An empty optional differs from every id, so both no book and another book close the sheet.
    if (model_.revisionPlanBook() != book_.id) {
        if (revisionSheet_ && revisionSheet_->isVisible()) revisionSheet_->reject();
        return;
    }
    if (revisionSheet_ && revisionSheet_->isVisible()) return;
    const auto shown = model_.selectedBook();
    // The selected summary is preferred because book_ is the copy taken at construction and may be
    // older than the last saved plan.
    revisionSheet_ = new BookRevisionSheet(model_, shown && shown->id == book_.id ? *shown : book_,
                                           quenbar::bindings::revisionGoals(), this);
    revisionSheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(revisionSheet_, &QDialog::finished, this, [this] { model_.setRevisionPlanBook(std::nullopt); });
    revisionSheet_->open();
}

void BookView::reloadGuardian() {
    const auto shown = model_.selectedBook();
    // The empty optional equals no time, so the first call loads. After a load at 1000, another
    // booksChanged with 1000 is skipped and one with 1200 loads again.
    if (!shown || shown->id != book_.id || !model_.library() || guardianLoadedAt_ == shown->updatedAtMs) return;
    // Noted before the load starts, so further signals during it do not start a second one. A
    // failed load is likewise not repeated until the book changes.
    guardianLoadedAt_ = shown->updatedAtMs;
    // The callback may run after this view is gone, so it holds a guarded pointer and its own copy
    // of the id instead of this.
    QPointer<BookView> view(this);
    const std::string book = book_.id;
    model_.guardian().reload(model_.library(), book, [view, book](std::exception_ptr failure) {
        // A closed workspace or another book cancels the reload silently.
        if (!failure || !view || view->model_.selectedBookID() != book) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            view->model_.setAlert(LibraryModel::errorMessage(error));
        } catch (...) {
        }
    });
}
