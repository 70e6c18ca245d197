#include "workspace/BookView.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "workspace/ChapterCelebrationSheet.h"
#include "library/LibraryModel.h"
#include "workspace/ScreenContent.h"
#include "navigation/ScreenRowView.h"
#include "navigation/SidePanel.h"
#include "navigation/ToolRail.h"

BookView::BookView(LibraryModel& model, Theme& theme, const quenbar::ProjectSummary& book, QWidget* parent)
    : QWidget(parent),
      model_(model),
      book_(book),
      screenRow_(new ScreenRowView({}, this)),
      workingArea_(new QHBoxLayout),
      content_(new ScreenContent(model, theme, this)),
      toolRail_(new ToolRail(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    screenRow_->setObjectName(QStringLiteral("quenbar-tour-surface-row"));
    screenRow_->setBook(book_);
    // The screen picker is not part of the app yet, so the row offers no way to it.
    screenRow_->addButton()->hide();
    column->addWidget(screenRow_);
    workingArea_->setContentsMargins(0, 0, 0, 0);
    workingArea_->setSpacing(0);
    workingArea_->addWidget(content_, 1);
    toolRail_->setObjectName(QStringLiteral("quenbar-tour-layout-tools"));
    workingArea_->addWidget(toolRail_);
    column->addLayout(workingArea_, 1);

    connect(screenRow_, &ScreenRowView::selectScreen, &model_,
            [this](const QString& id) { model_.selectScreen(id.toStdString()); });
    connect(toolRail_, &ToolRail::togglePanel, &model_, &LibraryModel::togglePanel);
    for (auto changed : {&LibraryModel::stageChanged, &LibraryModel::screenIdChanged, &LibraryModel::focusModeChanged})
        connect(&model_, changed, this, &BookView::refreshScreens);
    for (auto changed : {&LibraryModel::stageChanged, &LibraryModel::openPanelChanged, &LibraryModel::focusModeChanged,
                         &LibraryModel::screenIdChanged})
        connect(&model_, changed, this, &BookView::refreshPanels);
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
    refreshPanels();
}

bool BookView::focusWriting() const { return model_.focusMode() && LibraryModel::isDraftScreen(model_.currentScreen()); }

void BookView::refreshScreens() {
    screenRow_->setVisible(!focusWriting());
    screenRow_->setScreens(model_.layoutScreens(model_.currentLayout()));
    screenRow_->setScreenId(model_.screenId());
}

void BookView::refreshPanels() {
    const bool shown = !focusWriting();
    toolRail_->setVisible(shown);
    toolRail_->setRail(model_.currentLayout().rail);
    toolRail_->setOpenPanel(model_.openPanel());
    const auto panel = model_.openPanel();
    if (sidePanel_ && shown && panel && sidePanel_->panel() == *panel) return;
    // Closing comes from the panel's own button: let its click finish first.
    if (sidePanel_) {
        sidePanel_->hide();
        sidePanel_->deleteLater();
        sidePanel_ = nullptr;
    }
    if (!shown || !panel) return;
    sidePanel_ = new SidePanel(*panel, this);
    connect(sidePanel_, &SidePanel::togglePanel, &model_, &LibraryModel::togglePanel);
    workingArea_->insertWidget(1, sidePanel_);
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
