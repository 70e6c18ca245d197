#include "workspace/BookView.h"

#include <QShortcut>
#include <QTimer>
#include <QToolButton>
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

    // Escape ends focus mode; otherwise the key is left to whoever else wants it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    escape->setEnabled(model_.focusMode());
    connect(&model_, &LibraryModel::focusModeChanged, escape, [this, escape] { escape->setEnabled(model_.focusMode()); });
    connect(escape, &QShortcut::activated, &model_,
            [this] { model_.performEditorCommand(quenbar::FormatCommand::focusMode); });

    refreshScreens();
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
