#include "workspace/ScreenContent.h"

#include <QVBoxLayout>

#include "draft/DraftLayout.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "controls/ScreenPlaceholder.h"

ScreenContent::ScreenContent(LibraryModel& model, Theme& theme, QWidget* parent)
    : QWidget(parent), model_(model), theme_(theme) {
    setMinimumWidth(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (auto changed : {&LibraryModel::screenIdChanged, &LibraryModel::selectedBookIDChanged})
        connect(&model_, changed, this, &ScreenContent::refresh);
    refresh();
}

void ScreenContent::refresh() {
    const auto screen = model_.currentScreen();
    const auto book = model_.selectedBook();
    // The book is part of the key: a plan screen of another book starts afresh.
    const std::string id = screen ? (book ? book->id : std::string()) + "\n" + screen->id : std::string();
    // Another screen gets a fresh view; the same one keeps its state.
    if (current_ && id == shownId_) return;
    // The change may come from a click inside the view being replaced.
    if (current_) {
        current_->hide();
        current_->deleteLater();
        current_ = nullptr;
    }
    shownId_ = id;
    if (!screen) return;
    if (LibraryModel::isDraftScreen(screen))
        current_ = new DraftLayout(model_, theme_, this);
    else if (book)
        current_ = new PlanningView(model_, theme_, *book, *screen, this);
    else
        current_ = new ScreenPlaceholder(*screen, this);
    layout()->addWidget(current_);
}
