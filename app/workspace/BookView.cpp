#include "workspace/BookView.h"

#include <QShortcut>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include "workspace/ChapterCelebrationSheet.h"
#include "library/LibraryModel.h"
#include "workspace/ScreenContent.h"
#include "navigation/ScreenRowView.h"

BookView::BookView(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent)
    : QWidget(parent),
      model_(model),
      book_(book),
      screenRow_(new ScreenRowView({}, this)),
      content_(new ScreenContent(model, theme, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    screenRow_->setObjectName(QStringLiteral("quenbar-tour-surface-row"));
    screenRow_->setBook(book_);
    // The screen picker is not part of the app yet, so the row offers no way to it.
    screenRow_->addButton()->hide();
    column->addWidget(screenRow_);
    column->addWidget(content_, 1);

    connect(screenRow_, &ScreenRowView::selectScreen, &model_,
            [this](const QString& id) { model_.selectScreen(id.toStdString()); });
    for (auto changed : {&LibraryModel::stageChanged, &LibraryModel::screenIdChanged, &LibraryModel::focusModeChanged})
        connect(&model_, changed, this, &BookView::refreshScreens);
    connect(&model_.chapterList(), &ChapterListModel::pendingCelebrationChanged, this,
            [this] { QTimer::singleShot(0, this, &BookView::presentCelebration); });
    connect(&model_, &LibraryModel::showBookSearchChanged, this, &BookView::presentSearch);
    connect(&model_, &LibraryModel::showBookReplaceChanged, this, &BookView::presentReplace);

    // Escape ends focus mode; otherwise the key is left to whoever else wants it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    escape->setEnabled(model_.focusMode());
    connect(&model_, &LibraryModel::focusModeChanged, escape, [this, escape] { escape->setEnabled(model_.focusMode()); });
    connect(escape, &QShortcut::activated, &model_,
            [this] { model_.performEditorCommand(quenbar::FormatCommand::focusMode); });

    refreshScreens();
    presentSearch();
    presentReplace();
}

bool BookView::focusWriting() const { return model_.focusMode() && LibraryModel::isDraftScreen(model_.currentScreen()); }

void BookView::refreshScreens() {
    screenRow_->setVisible(!focusWriting());
    screenRow_->setScreens(model_.layoutScreens(model_.currentLayout()));
    screenRow_->setScreenId(model_.screenId());
}

void BookView::presentCelebration() {
    const auto& celebration = model_.chapterList().pendingCelebration();
    if (!celebration) {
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

void BookView::presentSearch() {
    if (!model_.showBookSearch()) {
        if (search_ && search_->isVisible()) search_->reject();
        return;
    }
    if (search_ && search_->isVisible()) return;
    // Without a library there is nothing to search: the request is dropped.
    if (!model_.library()) {
        model_.setShowBookSearch(false);
        return;
    }
    search_ = new ManuscriptSearch(model_.library(), book_.id, model_, this);
    search_->setAttribute(Qt::WA_DeleteOnClose);
    connect(search_, &QDialog::finished, this, [this] { model_.setShowBookSearch(false); });
    search_->open();
}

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
