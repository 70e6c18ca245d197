/*
 * Builds the main window's menu bar and keeps it in step with the active library and the theme.
 * Entries that act on a library look it up when triggered, so they follow a switch of library
 * without being connected again. Enabled states are different, as they hang on the signals of one
 * model: followActiveLibrary() moves those connections and refresh() recomputes the states. For
 * themes, an entry sets the choice and showTheme() then ticks what the theme reports.
 */
#include "shell/AppMenus.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "platform/DesktopUpdater.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/SettingsView.h"
#include "controls/AlertPresenter.h"
#include "draft/FormatMenu.h"
#include "text/UiText.h"
#include "theme/Theme.h"

namespace {

QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }
QString catalogText(const char* english) { return QString::fromStdString(quenbar::bindings::localizedCatalog(english)); }

}  // namespace

AppMenus::AppMenus(QMainWindow& window, AccountWorkspace& account, Theme& theme)
    : QObject(&window), window_(window), account_(account), theme_(theme) {
    QMenuBar& bar = *window.menuBar();
    buildAppMenu(bar, window);
    buildFileMenu(bar);
    buildViewMenu(bar);
    formatMenu_ = new FormatMenu(account_, &bar);
    bar.addMenu(formatMenu_);
    buildHelpMenu(bar);
    // Connected and called only after the menus are built, because refresh() and showTheme() use
    // the actions, the format menu and the theme group made above.
    connect(&account_, &AccountWorkspace::activeLibraryChanged, this, &AppMenus::followActiveLibrary);
    connect(&theme_, &Theme::choiceChanged, this, &AppMenus::showTheme);
    followActiveLibrary();
    showTheme();
}

void AppMenus::buildAppMenu(QMenuBar& bar, QMainWindow& window) {
    appMenu_ = bar.addMenu(QStringLiteral("Quenbar"));
    QAction* about = appMenu_->addAction(uiText("About Quenbar"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [] {
        AlertPresenter::shared().run(Alert{QStringLiteral("Quenbar"),
                                           uiFormat("Version {version}", {{"version", DesktopSettingsPane::appVersion()}}),
                                           {AlertButton{uiText("Close"), AlertButton::Role::normal, {}}},
                                           std::nullopt,
                                           {},
                                           std::nullopt});
    });
    QAction* account = appMenu_->addAction(uiText("Quenbar Account…"));
    account->setObjectName(QStringLiteral("menu-account"));
    connect(account, &QAction::triggered, this, [this] { account_.setShowingAccount(true); });
    // An inactive updater gets no entry at all, and nothing is connected to it.
    if (DesktopUpdater& updater = DesktopUpdater::shared(); updater.isActive()) {
        const auto label = quenbar::bindings::updateCopy(quenbar::Platform::linux_).menuItem;
        QAction* check = appMenu_->addAction(label ? QString::fromStdString(*label) : uiText("Check for Updates…"));
        check->setObjectName(QStringLiteral("menu-check-updates"));
        check->setEnabled(updater.canCheck());
        connect(&updater, &DesktopUpdater::canCheckChanged, check, [check, &updater] { check->setEnabled(updater.canCheck()); });
        connect(check, &QAction::triggered, &updater, &DesktopUpdater::checkForUpdates);
    }
    QAction* writingAI = appMenu_->addAction(uiText("Writing AI Settings…"));
    connect(writingAI, &QAction::triggered, this, [this] { account_.activeLibrary().setShowAISettings(true); });
    QAction* settings = appMenu_->addAction(uiText("Settings…"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &AppMenus::showSettings);
    appMenu_->addSeparator();
    QAction* quit = appMenu_->addAction(uiText("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    // Closing the main window is the one way out, and it asks first when text is unsaved.
    connect(quit, &QAction::triggered, &window, &QWidget::close);
}

// The actions kept as members are the ones refresh() switches on and off; Save is left out and
// stays enabled, with or without an open book.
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
    restoreBackup_ = fileMenu_->addAction(uiText("Restore from a Backup…"));
    connect(restoreBackup_, &QAction::triggered, this, [this] { account_.activeLibrary().setShowRestorePicker(true); });
    importBook_ = fileMenu_->addAction(uiText("Import Manuscript…"));
    importBook_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(importBook_, &QAction::triggered, this, [this] { account_.activeLibrary().setShowImporter(true); });
    QAction* save = fileMenu_->addAction(uiText("Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // A failed save is the model's to report.
    connect(save, &QAction::triggered, this, [this] { account_.activeLibrary().flushPendingSave(); });
    exportBook_ = fileMenu_->addAction(uiText("Export…"));
    exportBook_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(exportBook_, &QAction::triggered, this, [this] {
        LibraryModel& model = account_.activeLibrary();
        // The book is looked up again on use, so no export is requested when there is none,
        // whatever the action's enabled state.
        if (const auto book = model.selectedBook()) model.setExportID(book->id);
    });
}

void AppMenus::buildHelpMenu(QMenuBar& bar) {
    helpMenu_ = bar.addMenu(uiText("Help"));
    // Asked of the core each time it opens, so it follows the book and the screen.
    connect(helpMenu_, &QMenu::aboutToShow, this, &AppMenus::fillHelpMenu);
    // Filled now as well, so the menu has entries before its first opening.
    fillHelpMenu();
}

void AppMenus::fillHelpMenu() {
    // clear() deletes the actions the menu owns, and their connections go with them, so refilling
    // does not pile up handlers.
    helpMenu_->clear();
    LibraryModel& model = account_.activeLibrary();
    const bool inBook = model.selectedBookID().has_value();
    const auto screen = model.currentScreen();
    const std::string mode = screen ? screen->mode : std::string("dashboard");
    const quenbar::HelpContext context{inBook, quenbar::bindings::helpScreenKind(mode).has_value(),
                                       quenbar::bindings::helpReleaseNotes().has_value()};
    // An open book picks the book panel's items, otherwise the library's; the context tells the
    // core whether this screen's mode has a help kind and whether there are release notes.
    const auto items = quenbar::bindings::helpMenu(
        inBook ? quenbar::HelpSurface::bookPanel : quenbar::HelpSurface::libraryMenu, context);
    // Each handler takes its own copy of the entry, since the list is gone by the time one is
    // triggered.
    for (const quenbar::HelpItem& entry : items) {
        QAction* action = helpMenu_->addAction(QString::fromStdString(entry.label));
        action->setData(static_cast<int>(entry.action));
        // The main window runs the tours over what it shows and opens the help window.
        connect(action, &QAction::triggered, this, [this, entry] { account_.activeLibrary().setHelpItem(entry); });
    }
    helpMenu_->addSeparator();
    QAction* community = helpMenu_->addAction(catalogText("Quenbar Community"));
    connect(community, &QAction::triggered, this, [] { DesktopSettingsPane::openCommunityPage(); });
}

// Returns the settings window, making it if needed; one that is already open is only brought to
// the front, in the section it was left in.
SettingsView* AppMenus::showSettings() {
    if (!settings_) {
        // The quit callback closes the main window, the same way out the Quit entry takes, so
        // unsaved text is asked about there too.
        settings_ = new SettingsView(account_.activeLibrary(), theme_, AlertPresenter::shared(),
                                     [this] { window_.close(); }, &window_);
        // The view has a parent, so without this flag it would be drawn inside the main window.
        settings_->setWindowFlag(Qt::Window);
        settings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    return settings_;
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
        // triggered() comes from the user's choice, not from setChecked(), so showTheme() cannot
        // loop back into setChoice().
        connect(item, &QAction::triggered, this, [this, choice] { theme_.setChoice(choice); });
    }
}

// Deleting following_ cuts the connections to the previous model at once, since it is their
// context object; without that, a library no longer active would go on triggering refresh(). The
// closing refresh() is needed because the new model has not itself changed, only become current.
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

// Works from the current state alone, so it can run repeatedly and from different signals. During
// the first run creating, importing and restoring are off; without a selected book export, new
// chapter and the library entry are off.
void AppMenus::refresh() {
    const LibraryModel& model = account_.activeLibrary();
    const bool inBook = model.selectedBookID().has_value();
    newBook_->setEnabled(!model.needsFirstRun());
    importBook_->setEnabled(!model.needsFirstRun());
    restoreBackup_->setEnabled(!model.needsFirstRun());
    exportBook_->setEnabled(inBook);
    newChapter_->setEnabled(inBook);
    library_->setEnabled(inBook);
    formatMenu_->refresh();
}

// The int stored in each action is matched with the theme's choice, so a change made outside this
// menu moves the tick too.
void AppMenus::showTheme() {
    for (QAction* item : themes_->actions()) item->setChecked(item->data().toInt() == static_cast<int>(theme_.choice()));
}
