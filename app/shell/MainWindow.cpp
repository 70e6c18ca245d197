/*
 * Hosts the active library's ContentView, replaces it when the active model changes, and lets the
 * quit decision veto a close. The chrome controller holds the full-screen state, so it must exist
 * before the first rebuildContent reads it.
 */
#include "shell/MainWindow.h"

#include <QCloseEvent>

#include "library/AccountWorkspace.h"
#include "shell/AccountSheetPresenter.h"
#include "shell/AppMenus.h"
#include "shell/ContentView.h"
#include "shell/QuitDelegate.h"
#include "platform/WindowChrome.h"

MainWindow::MainWindow(AccountWorkspace& account, Theme& theme, AlertPresenter& alerts, QuitDelegate* quit,
                       QWidget* parent)
    : QMainWindow(parent), account_(account), theme_(theme), alerts_(alerts), quit_(quit) {
    setWindowTitle(QStringLiteral("Quenbar"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);
    chrome_ = new WindowChromeController(this, std::nullopt, [this](bool fullScreen) {
        // No content exists yet while the controller is being made, hence the check.
        if (content_) content_->setFullScreen(fullScreen);
    });
    rebuildContent();
    connect(&account_, &AccountWorkspace::activeLibraryChanged, this, &MainWindow::rebuildContent);
    new AppMenus(*this, account_, theme_);
    new AccountSheetPresenter(account_, this);
}

bool MainWindow::isFullScreenFlag() const { return chrome_->isFullScreen(); }

void MainWindow::rebuildContent() {
    auto* content = new ContentView(account_.activeLibrary(), theme_, alerts_, this);
    // A new view starts out as not full screen, so it is given the window's current state.
    content->setFullScreen(chrome_->isFullScreen());
    setCentralWidget(content);  // deletes the previous view and all its state
    content_ = content;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With no quit delegate, or one already destroyed, the close goes ahead. A cancel returns
    // before closed is emitted.
    if (quit_ && quit_->applicationShouldTerminate() == QuitDelegate::Reply::cancel) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}
