#pragma once
// The main window's menu bar: the "Quenbar" menu standing in for the application
// menu, then File, View, Format and Help. Every item acts on the active library model as it
// is when chosen, and item states follow the values they read: the selected book, the
// first-run flag, the current screen and chapter, the theme and the active model.

#include <QObject>
#include <QPointer>

class AccountWorkspace;
class FormatMenu;
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;
class SettingsView;
class Theme;

class AppMenus : public QObject {
    Q_OBJECT
public:
    AppMenus(QMainWindow& window, AccountWorkspace& account, Theme& theme);

    QMenu* appMenu() const { return appMenu_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    FormatMenu* formatMenu() const { return formatMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    // The settings window, opened once and raised after.
    SettingsView* showSettings();

private:
    void buildAppMenu(QMenuBar& bar, QMainWindow& window);
    void buildFileMenu(QMenuBar& bar);
    void buildViewMenu(QMenuBar& bar);
    void buildHelpMenu(QMenuBar& bar);
    // The core's help entries for the book and screen in view, then the community page.
    void fillHelpMenu();
    // Follows the model that is active now, and only that one.
    void followActiveLibrary();
    void refresh();
    void showTheme();

    QMainWindow& window_;
    AccountWorkspace& account_;
    Theme& theme_;
    QMenu* appMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    FormatMenu* formatMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QPointer<SettingsView> settings_;
    QAction* newBook_ = nullptr;
    QAction* importBook_ = nullptr;
    QAction* restoreBackup_ = nullptr;
    QAction* exportBook_ = nullptr;
    QAction* newChapter_ = nullptr;
    QAction* library_ = nullptr;
    QActionGroup* themes_ = nullptr;
    QPointer<QObject> following_;
};
