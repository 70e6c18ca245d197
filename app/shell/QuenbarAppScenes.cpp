#include <QApplication>
#include <QSessionManager>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "shell/AccountTick.h"
#include "shell/ContentView.h"
#include "library/LibraryModel.h"
#include "shell/MainWindow.h"
#include "shell/QuenbarApp.h"
#include "shell/QuitDelegate.h"
#include "theme/Theme.h"
#include "platform/DesktopUpdater.h"
#include "theme/SystemColorScheme.h"
#include "platform/TerminationSignals.h"

namespace {

quenbar::AppTheme appTheme(ThemeChoice choice) {
    switch (choice) {
        case ThemeChoice::system: return quenbar::AppTheme::system;
        case ThemeChoice::light: return quenbar::AppTheme::light;
        case ThemeChoice::sepia: return quenbar::AppTheme::sepia;
        case ThemeChoice::dark: return quenbar::AppTheme::dark;
    }
    return quenbar::AppTheme::system;
}

ThemeChoice themeChoice(quenbar::AppTheme theme) {
    switch (theme) {
        case quenbar::AppTheme::system: return ThemeChoice::system;
        case quenbar::AppTheme::light: return ThemeChoice::light;
        case quenbar::AppTheme::sepia: return ThemeChoice::sepia;
        case quenbar::AppTheme::dark: return ThemeChoice::dark;
    }
    return ThemeChoice::system;
}

}  // namespace

QuenbarApp::QuenbarApp()
    : systemScheme_(std::make_unique<SystemColorScheme>()),
      theme_(std::make_unique<Theme>(preferences(), *systemScheme_)) {
    auto deviceLibrary = std::make_unique<LibraryModel>(LibraryModel::defaultDatabasePath(), preferences(),
                                                        LibraryModel::defaultBackupsFolder(), nullptr, nullptr);
    account_ = std::make_unique<AccountWorkspace>(std::move(deviceLibrary));
    quit_ = std::make_unique<QuitDelegate>(AlertPresenter::shared());
    quit_->setLibrary(&account_->activeLibrary());
    connect(account_.get(), &AccountWorkspace::activeLibraryChanged, this,
            [this] { quit_->setLibrary(&account_->activeLibrary()); });
    mainWindow_ = std::make_unique<MainWindow>(*account_, *theme_, AlertPresenter::shared(), quit_.get());
    // Once the window has gone, so does the app, whatever else is still open.
    connect(mainWindow_.get(), &MainWindow::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // The window closes only once the quit decision has let it and the last text is written.
    connect(mainWindow_.get(), &MainWindow::closed, this, [] { DesktopUpdater::shared().installDownloaded(); });
    // Only the main window decides: a settings or help window closing last neither ends nor keeps the app.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Being told to end leaves no room for a question: the text is written if it can be, then the app goes.
    connect(new TerminationSignals(this), &TerminationSignals::received, this, [this] {
        account_->activeLibrary().flushPendingSave();
        QCoreApplication::quit();
    });
#ifndef QT_NO_SESSIONMANAGER
    // Logging out asks the same question as quitting.
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            const bool mayAsk = manager.allowsInteraction();
            const QuitDelegate::Reply reply = quit_->applicationShouldTerminate(mayAsk);
            if (mayAsk) manager.release();
            if (reply == QuitDelegate::Reply::cancel) manager.cancel();
        },
        Qt::DirectConnection);
#endif
    connect(theme_.get(), &Theme::choiceChanged, this, &QuenbarApp::themeChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QuenbarApp::applicationStateChanged);
    // The first scheduled backup comes half an hour after the window is shown, never at once.
    backupTick_.setInterval(backupIntervalMs);
    connect(&backupTick_, &QTimer::timeout, this, [this] { account_->activeLibrary().runScheduledBackup(); });
    accountTick_ = std::make_unique<AccountTick>(*account_);
    connect(mainWindow_.get(), &MainWindow::closed, this, [this] { accountTick_->stop(); });
}

QuenbarApp::~QuenbarApp() = default;

void QuenbarApp::showMainWindow() {
    mainWindow_->show();
    windowAppeared();
}

void QuenbarApp::windowAppeared() {
    LibraryModel& model = account_->activeLibrary();
    if (const auto& library = model.library()) {
        try {
            // The library keeps its own theme and adopts the preference's only when it has none.
            const auto stored = library->prefsLaunchSettings(themechoice::rawValue(theme_->choice()).toStdString());
            theme_->setChoice(themeChoice(stored));
        } catch (const std::exception&) {
            // The preference keeps its value.
        }
    }
    mainWindow_->raise();
    mainWindow_->activateWindow();
    backupTick_.start();
    accountTick_->start();
    DesktopUpdater::shared().scheduleStart();
}

void QuenbarApp::applicationStateChanged(Qt::ApplicationState state) {
    // Leaving the foreground writes the pending chapter save at once; coming back syncs.
    if (state != Qt::ApplicationActive)
        account_->activeLibrary().flushPendingSave();
    else
        account_->syncNow();
}

void QuenbarApp::themeChanged() {
    LibraryModel& model = account_->activeLibrary();
    model.runAlerting([&] {
        if (const auto& library = model.library()) library->prefsSetTheme(appTheme(theme_->choice()));
    });
}
