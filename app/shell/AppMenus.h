#pragma once
// The main window's menu bar: the "Quenbar" menu standing in for the application
// menu, then File, View and Format. Every item acts on the active library model as it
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
class Theme;

class AppMenus : public QObject {
    Q_OBJECT
public:
    AppMenus(QMainWindow& window, AccountWorkspace& account, Theme& theme);

    QMenu* appMenu() const { return appMenu_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* viewMenu() const { return viewMenu_; }
    FormatMenu* formatMenu() const { return formatMenu_; }

private:
    void buildAppMenu(QMenuBar& bar, QMainWindow& window);
    void buildFileMenu(QMenuBar& bar);
    void buildViewMenu(QMenuBar& bar);
    // Follows the model that is active now, and only that one.
    void followActiveLibrary();
    void refresh();
    void showTheme();

    AccountWorkspace& account_;
    Theme& theme_;
    QMenu* appMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    FormatMenu* formatMenu_ = nullptr;
    QAction* newBook_ = nullptr;
    QAction* newChapter_ = nullptr;
    QAction* library_ = nullptr;
    QActionGroup* themes_ = nullptr;
    QPointer<QObject> following_;
};
