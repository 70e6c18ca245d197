#pragma once
// The application: start-up from the program entry, then the main window with the
// active library model, the theme kept in step with the library, and the window's tasks.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

#include "controls/AlertPresenter.h"
#include "shell/StartupOptions.h"

class AccountTick;
class AccountWorkspace;
class LibraryModel;
class MainWindow;
class QSettings;
class QuitDelegate;
class SystemColorScheme;
class Theme;

class QuenbarApp : public QObject {
public:
    // What is done before the toolkit starts: the interface language chosen, the
    // instance lock taken and the library's opening begun beside the toolkit's.
    struct Start {
        std::unique_ptr<quenbar::bindings::InstanceLock> lock;  // absent: lockError says why
        QString lockError;
    };
    static Start prepare(const StartupOptions& options);

    // Everything from there to the end of the event loop; the exit status.
    // Needs the QApplication to exist; no widget is made before the language is fixed.
    static int launch(const StartupOptions& options, Start start);

    // The one preferences store of the process.
    static QSettings& preferences();

    // Fixes the interface language from the library's stored setting, for the core's
    // texts and the platform's own; returns the language in effect.
    static QString fixInterfaceLanguage(const std::string& libraryPath);
    // The core's half of that, which needs no toolkit.
    static QString chooseInterfaceLanguage(const std::string& libraryPath);
    // Speaks one interface language from here on, for the core and the platform: its texts,
    // numbers and the window's direction. For pictures and checks of another language.
    static void useInterfaceLanguage(const QString& code);

    // The alert shown when the instance lock cannot be taken.
    static Alert lockAlert(const QString& errorMessage, const quenbar::Notice& lockTexts);

    QuenbarApp();
    ~QuenbarApp() override;

    AccountWorkspace& account() { return *account_; }
    Theme& theme() { return *theme_; }
    MainWindow& mainWindow() { return *mainWindow_; }
    QuitDelegate& quitDelegate() { return *quit_; }

    // Opens the main window and runs what belongs to it being shown.
    void showMainWindow();

    static constexpr int backupIntervalMs = 1800 * 1000;

private:
    void windowAppeared();
    void themeChanged();
    void applicationStateChanged(Qt::ApplicationState state);

    std::unique_ptr<SystemColorScheme> systemScheme_;
    std::unique_ptr<Theme> theme_;
    std::unique_ptr<AccountWorkspace> account_;
    std::unique_ptr<QuitDelegate> quit_;
    std::unique_ptr<MainWindow> mainWindow_;
    QTimer backupTick_;
    std::unique_ptr<AccountTick> accountTick_;
};
