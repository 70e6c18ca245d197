/*
 * Turns the parsed start-up options into a running app or an exit status, in two stages. The first
 * stage fixes the interface language, takes the library's instance lock and begins opening the
 * library. The second gives the language to Qt, then either shows the window and runs the event
 * loop or ends early. In app mode the stages have to run in that order, because the second reads
 * the language from LaunchValues and the lock, or the reason it is missing, from Start. The
 * measurement and self-check modes leave the first stage with an empty Start.
 */
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"
#include "library/LibraryOpening.h"
#include "platform/AddressHandOver.h"
#include "selfcheck/EditorMeasurement.h"
#include "selfcheck/SmokeRun.h"
#include "shell/ExitWhenMapped.h"
#include "shell/MainWindow.h"
#include "platform/Preferences.h"
#include "shell/QuenbarApp.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
    return languages;
}

// Qt's own texts (file dialogs, standard buttons), numbers and the window's direction
// follow the chosen language too; called before any widget exists, so every widget is
// laid out from the start in the language's direction.
void usePlatformLanguage(const QString& language) {
    // A language that is not in the interface list keeps this locale, built from its code, and
    // left-to-right layout.
    QLocale locale(language);
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (const quenbar::InterfaceLanguage& entry : quenbar::bindings::interfaceLanguages()) {
        if (QString::fromStdString(entry.code) != language) continue;
        locale = QLocale(QString::fromStdString(entry.intlLocale));
        if (entry.direction == quenbar::TextDirection::rtl) direction = Qt::RightToLeft;
    }
    QLocale::setDefault(locale);
    QGuiApplication::setLayoutDirection(direction);
    // Static because installTranslator keeps only a pointer, so the translator has to outlive this
    // call. When no file fits the locale, this call installs nothing.
    static QTranslator qtTexts;
    if (qtTexts.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

}  // namespace

QSettings& QuenbarApp::preferences() { return preferences::shared(); }

// Weighs the language stored with the library against the system's preferences. LaunchValues then
// holds both the language in use and the setting as it was stored. Qt is not touched here;
// usePlatformLanguage does that part.
QString QuenbarApp::chooseInterfaceLanguage(const std::string& libraryPath) {
    const quenbar::LaunchSettings stored = quenbar::bindings::readLaunchSettings(libraryPath);
    const std::string language = quenbar::bindings::bestInterfaceLanguage(stored.interfaceLanguage, preferredLanguages());
    quenbar::bindings::setInterfaceLanguage(language);
    LaunchValues& values = LaunchValues::current();
    values.language = QString::fromStdString(language);
    values.launchLanguageSetting = QString::fromStdString(stored.interfaceLanguage);
    return values.language;
}

void QuenbarApp::useInterfaceLanguage(const QString& code) {
    quenbar::bindings::setInterfaceLanguage(code.toStdString());
    usePlatformLanguage(code);
}

QString QuenbarApp::fixInterfaceLanguage(const std::string& libraryPath) {
    const QString language = chooseInterfaceLanguage(libraryPath);
    usePlatformLanguage(language);
    return language;
}

Alert QuenbarApp::lockAlert(const QString& errorMessage, const quenbar::Notice& lockTexts) {
    // The error arrives as plain text, so comparing it with the notice's body is what tells the
    // two cases apart. This holds only while both texts come in the same interface language.
    const bool heldByAnotherCopy = errorMessage == QString::fromStdString(lockTexts.body);
    // The fallback title is fixed English, as the error's own message already is in the interface language.
    const QString title = heldByAnotherCopy ? QString::fromStdString(lockTexts.title)
                                            : QStringLiteral("Quenbar couldn\u2019t open your library");
    return Alert{title, errorMessage, {AlertButton{uiText("Close"), AlertButton::Role::normal, {}}}, std::nullopt, {}};
}

QuenbarApp::Start QuenbarApp::prepare(const StartupOptions& options) {
    Start start;
    // The other modes get a Start with neither a lock nor an error, and launch does not look at it
    // for them.
    if (options.mode != StartupOptions::Mode::app) return start;
    const std::string path = LibraryModel::defaultDatabasePath();
    // Comes before the lock is tried, so that a refusal is already worded in the interface
    // language.
    chooseInterfaceLanguage(path);
    try {
        start.lock = std::make_unique<quenbar::bindings::InstanceLock>(
            options.relaunched ? quenbar::bindings::InstanceLock::acquireWaiting(path)
                               : quenbar::bindings::InstanceLock::acquire(path));
    } catch (const std::exception& error) {
        start.lockError = QString::fromUtf8(error.what());
        return start;
    }
    // Reached only with the lock held: a copy that was refused has returned above and never starts
    // opening the library.
    LibraryOpening::start(path);
    return start;
}

// Returns the process's exit status. The lock lives in the start parameter, which outlives the
// local app object, so it is released only after the window and the libraries are gone.
int QuenbarApp::launch(const StartupOptions& options, Start start) {
    switch (options.mode) {
        case StartupOptions::Mode::measurementNoArgument: return 2;
        case StartupOptions::Mode::measurement: return runEditorPerformanceHarness(options.measurementArgument);
        case StartupOptions::Mode::selfCheck: return smoke::runSmokeTest();
        case StartupOptions::Mode::app: break;
    }

    usePlatformLanguage(LaunchValues::current().language);
    if (!start.lock) {
        // A second copy opened for an address hands it to the running one and ends.
        if (AddressHandOver::isOwnAddress(options.address) && AddressHandOver::send(options.address)) return 0;
        const Alert alert = lockAlert(start.lockError, quenbar::bindings::instanceLockMessage());
        AlertPresenter::shared().run(alert);
        // The writer was told; this copy ends normally without a window.
        return 0;
    }

    QuenbarApp app;
    app.showMainWindow();
    AddressHandOver handOver;
    // Looks up the active library at each call, so an address that arrives after a switch goes to
    // the library then in use.
    const auto openAddress = [&app](const QUrl& address) {
        app.account().activeLibrary().writingAI().handleOpenRouterCallback(address);
    };
    // Connected before listening begins, so no address can arrive without a receiver.
    QObject::connect(&handOver, &AddressHandOver::received, &app, openAddress);
    handOver.listen();
    // An address this copy was itself started with takes the same route as one handed over by
    // another copy.
    if (AddressHandOver::isOwnAddress(options.address)) openAddress(QUrl(options.address, QUrl::StrictMode));
    if (exitwhenmapped::requested()) exitwhenmapped::watch(app.mainWindow());
    return QApplication::exec();
}
