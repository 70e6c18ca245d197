/*
 * Hosts one planning screen and is the path by which its views reach the library. The constructor
 * picks the screen's maker and places the content in one of three ways: as a placeholder, at full
 * height, or in a scrolling column under a header. Changes pass through run(), which emits reload
 * after a success so that connected views read again; textSave() wraps a change so that it can
 * outlast the page, with alive_ telling it which way to go.
 */
#include "planning/PlanningView.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "planning/PlanningScreens.h"
#include "planning/ToolHeaderBar.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "controls/ScreenPlaceholder.h"

namespace {

constexpr int pagePadding = 20;
constexpr int pageSpacing = 12;
constexpr int pageMaxWidth = 960;

// The screen's content, in a frame marked for the tour when the screen is one it points at.
QWidget* framed(QWidget* content, const std::string& screenId) {
    const QString anchor = planningTourAnchor(screenId);
    if (anchor.isEmpty()) return content;
    // The frame takes over the content's parent, so the content must have been given one before
    // this call; adding it to the layout then moves it into the frame.
    auto* frame = new QWidget(content->parentWidget());
    frame->setObjectName(QStringLiteral("quenbar-tour-") + anchor);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return frame;
}

}  // namespace

PlanningView::PlanningView(LibraryModel& model, Theme& theme, quenbar::ProjectSummary book, quenbar::Screen screen,
                           QWidget* parent)
    : QWidget(parent), model_(model), theme_(theme), book_(std::move(book)), screen_(std::move(screen)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without an open library the page stays blank and content() returns null.
    if (!model_.library()) return;

    const auto make = planningScreenFor(screen_.id);
    if (!make) {
        content_ = new ScreenPlaceholder(screen_, this);
        outer->addWidget(content_);
        return;
    }
    if (!planningScreenScrolls(screen_.id)) {
        outer->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
        content_ = make(*this);
        content_->setParent(this);
        outer->addWidget(framed(content_, screen_.id), 1);
        return;
    }
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("planningScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll_);
    page->setAutoFillBackground(false);
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    // The block takes the width up to its limit; what is left goes to the spacers.
    auto* block = new QWidget(page);
    block->setMaximumWidth(pageMaxWidth);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(pageSpacing);
    blockColumn->addWidget(new ToolHeaderBar(*this));
    content_ = make(*this);
    content_->setParent(block);
    blockColumn->addWidget(framed(content_, screen_.id));
    blockColumn->addStretch(1);
    // A second spacer on the left centres this one screen; the others stay at the left edge. In a
    // page 1400 wide, 1360 remain inside the padding and the block takes 960, leaving 400 on the
    // right, or about 200 on either side here.
    if (screen_.id == "outline:board") pageRow->addStretch(1);
    pageRow->addWidget(block, 1000);
    pageRow->addStretch(1);
    scroll_->setWidget(page);
    outer->addWidget(scroll_);

    connect(&model_.chapterList(), &ChapterListModel::chaptersChanged, this, &PlanningView::reload);
}

// This body runs before QWidget's destructor deletes the child widgets, so texts that the fields
// save while closing already find the flag cleared.
PlanningView::~PlanningView() {
    *alive_ = false;
}

bool PlanningView::run(const std::function<void(Library&)>& change) {
    const auto library = model_.library();
    if (!library) return false;
    if (!model_.runAlerting([&] { change(*library); })) return false;
    // Raised before the signal, so a view that asks for the revision while reloading sees the new
    // one.
    ++revision_;
    emit reload();
    return true;
}

PlanningView::TextSave PlanningView::textSave(std::function<void(Library&, const std::string&)> change) {
    PlanningView* host = this;
    LibraryModel* model = &model_;
    // The flag is held by shared pointer and so can be read after the page is gone. The model is
    // held by plain pointer and must outlive the save.
    return [host, alive = alive_, model, change = std::move(change)](const std::string& text) {
        const auto apply = [&](Library& library) { change(library, text); };
        if (*alive) {
            host->run(apply);
            return;
        }
        // With the page gone there is no revision to raise and no view to reload, but a failure
        // still goes through the model's alert.
        if (const auto library = model->library()) model->runAlerting([&] { apply(*library); });
    };
}

// What the callback wrote before it threw stays written, so use its result only when this returns
// true.
bool PlanningView::read(const std::function<void(Library&)>& read) const {
    const auto library = model_.library();
    if (!library) return false;
    try {
        read(*library);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PlanningView::askToDelete(const QString& question) {
    Alert alert;
    alert.title = question;
    alert.buttons = {{uiText("Delete"), AlertButton::Role::destructive, {}},
                     {uiText("Cancel"), AlertButton::Role::cancel, {}}};
    // The index refers to the order of the list above; "Delete" must stay first.
    return AlertPresenter::shared().run(alert).button == 0;
}

void PlanningView::confirmSceneDeletion(const std::string& cardId) {
    if (!askToDelete(uiText("Delete this scene? This cannot be undone."))) return;
    run([&](Library& library) { library.outlineDeleteCard(cardId); });
}

void PlanningView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored, and cause no new read.
    if (!event->spontaneous()) emit reload();
}
