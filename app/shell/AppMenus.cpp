#include "shell/AppMenus.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

#include <quenbar/bindings.h>

#include "account/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "shell/FormatMenu.h"
#include "text/UiText.h"
#include "theme/Theme.h"

namespace {

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }

}  // namespace

AppMenus::AppMenus(QMainWindow& window, AccountWorkspace& account, Theme& theme)
    : QObject(&window), account_(account), theme_(theme) {
    QMenuBar& bar = *window.menuBar();
    buildAppMenu(bar, window);
    buildFileMenu(bar);
    buildViewMenu(bar);
    formatMenu_ = new FormatMenu(account_, &bar);
    bar.addMenu(formatMenu_);
    connect(&account_, &AccountWorkspace::activeLibraryChanged, this, &AppMenus::followActiveLibrary);
    connect(&theme_, &Theme::choiceChanged, this, &AppMenus::showTheme);
    followActiveLibrary();
    showTheme();
}

void AppMenus::buildAppMenu(QMenuBar& bar, QMainWindow& window) {
    appMenu_ = bar.addMenu(QStringLiteral("Quenbar"));
    QAction* quit = appMenu_->addAction(uiText("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Closing the main window is the one way out, and it asks first when text is unsaved.
    connect(quit, &QAction::triggered, &window, &QWidget::close);
}

void AppMenus::buildFileMenu(QMenuBar& bar) {
    fileMenu_ = bar.addMenu(uiText("File"));
    newBook_ = fileMenu_->addAction(copy(quenbar::CopyKey::newBookMenu));
    newBook_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(newBook_, &QAction::triggered, this,
            [this] { account_.activeLibrary().setBookForm(LibraryModel::BookForm::newBook()); });
    newChapter_ = fileMenu_->addAction(uiText("New Chapter"));
    newChapter_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(newChapter_, &QAction::triggered, this, [this] { account_.activeLibrary().addChapter(); });
    fileMenu_->addSeparator();
    QAction* save = fileMenu_->addAction(uiText("Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // A failed save is the model's to report.
    connect(save, &QAction::triggered, this, [this] { account_.activeLibrary().flushPendingSave(); });
}

void AppMenus::buildViewMenu(QMenuBar& bar) {
    viewMenu_ = bar.addMenu(uiText("View"));
    library_ = viewMenu_->addAction(copy(quenbar::CopyKey::yourLibrary));
    library_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    connect(library_, &QAction::triggered, this, [this] { account_.activeLibrary().selectBook(std::nullopt); });
    QMenu* themeMenu = viewMenu_->addMenu(uiText("Theme"));
    themes_ = new QActionGroup(themeMenu);
    for (ThemeChoice choice : themechoice::allCases) {
        QAction* item = themeMenu->addAction(themechoice::title(choice));
        item->setCheckable(true);
        item->setData(static_cast<int>(choice));
        themes_->addAction(item);
        connect(item, &QAction::triggered, this, [this, choice] { theme_.setChoice(choice); });
    }
}

void AppMenus::followActiveLibrary() {
    delete following_;
    following_ = new QObject(this);
    LibraryModel& model = account_.activeLibrary();
    for (auto changed : {&LibraryModel::selectedBookIDChanged, &LibraryModel::needsFirstRunChanged,
                         &LibraryModel::stageChanged, &LibraryModel::screenIdChanged,
                         &LibraryModel::selectedChapterIDChanged})
        connect(&model, changed, following_, [this] { refresh(); });
    connect(&model.chapterList(), &ChapterListModel::chaptersChanged, following_, [this] { refresh(); });
    refresh();
}

void AppMenus::refresh() {
    const LibraryModel& model = account_.activeLibrary();
    const bool inBook = model.selectedBookID().has_value();
    newBook_->setEnabled(!model.needsFirstRun());
    newChapter_->setEnabled(inBook);
    library_->setEnabled(inBook);
    formatMenu_->refresh();
}

void AppMenus::showTheme() {
    for (QAction* item : themes_->actions()) item->setChecked(item->data().toInt() == static_cast<int>(theme_.choice()));
}
