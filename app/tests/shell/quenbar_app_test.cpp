// The application value: the theme kept in step with the library when the window is
// shown and whenever the writer changes it, and the window it opens.
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "library/AccountWorkspace.h"
#include "controls/AlertPresenter.h"
#include "library/LibraryModel.h"
#include "shell/MainWindow.h"
#include "shell/QuenbarApp.h"
#include "theme/Theme.h"

namespace {

// Each test points an environment variable at its own library file, sets the theme preference,
// then builds a QuenbarApp and compares three places: the live theme, the preference and the theme
// stored in the library. Settings and backups are redirected to a temporary folder once, before
// the first app exists. Alerts go to a presenter that answers at once, so nothing waits for a
// person.
class RecordingPresenter : public AlertPresenter {
public:
    std::vector<Alert> alerts;
    AlertAnswer run(const Alert& alert) override {
        alerts.push_back(alert);
        return {defaultAnswer(alert), {}};
    }
};

// Reads the library file by its path instead of asking the running app, so it shows what was
// really written.
quenbar::AppTheme storedTheme(const QString& library) {
    return quenbar::bindings::readLaunchSettings(library.toStdString()).theme;
}

}  // namespace

class QuenbarAppTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString library_;
    // Not owned: the presenter is handed to AlertPresenter::replace, and this pointer just keeps
    // its records within reach.
    RecordingPresenter* presenter_ = nullptr;

    // Has to come before the QuenbarApp is constructed, as in each test here.
    void useLibrary(const QString& path) {
        library_ = path;
        qputenv("QUENBAR_LIBRARY", path.toUtf8());
    }

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        qputenv("QUENBAR_BACKUPS", home_.filePath("backups").toUtf8());
        auto presenter = std::make_unique<RecordingPresenter>();
        presenter_ = presenter.get();
        AlertPresenter::replace(std::move(presenter));
    }

    void init() { presenter_->alerts.clear(); }

    void theLibrarysThemeWinsOverThePreference() {
        useLibrary(home_.filePath("stored-dark.sqlite"));
        {
            // Scoped so that this handle is closed before the app opens the same file.
            quenbar::bindings::BookLibrary library(library_.toStdString());
            library.prefsSetTheme(quenbar::AppTheme::dark);
        }
        QuenbarApp::preferences().setValue("theme", "light");
        QuenbarApp app;
        // Until the window is shown the preference decides, so the theme is still light;
        // showMainWindow then switches it to dark and rewrites the preference to match.
        QCOMPARE(app.theme().choice(), ThemeChoice::light);
        app.showMainWindow();
        QCOMPARE(app.theme().choice(), ThemeChoice::dark);
        QCOMPARE(QuenbarApp::preferences().value("theme").toString(), QString("dark"));
        QCOMPARE(storedTheme(library_), quenbar::AppTheme::dark);
        QCOMPARE(app.mainWindow().size(), MainWindow::defaultSize);
        QVERIFY(presenter_->alerts.empty());
    }

    void aLibraryWithoutThemeAdoptsThePreference() {
        useLibrary(home_.filePath("fresh.sqlite"));
        QuenbarApp::preferences().setValue("theme", "sepia");
        QuenbarApp app;
        app.showMainWindow();
        QCOMPARE(app.theme().choice(), ThemeChoice::sepia);
        QCOMPARE(storedTheme(library_), quenbar::AppTheme::sepia);
        // A later choice goes to the library as well.
        app.theme().setChoice(ThemeChoice::dark);
        QCOMPARE(storedTheme(library_), quenbar::AppTheme::dark);
        QCOMPARE(QuenbarApp::preferences().value("theme").toString(), QString("dark"));
    }

    void withoutALibraryOnlyThePreferenceChanges() {
        // A folder where the library file should be: the library cannot open.
        QDir(home_.path()).mkpath("not-a-file.sqlite");
        useLibrary(home_.filePath("not-a-file.sqlite"));
        QuenbarApp::preferences().setValue("theme", "light");
        QuenbarApp app;
        QVERIFY(!app.account().activeLibrary().library());
        app.showMainWindow();
        // Compared again after the theme change: the failed open may have left an alert, but
        // choosing a theme without a library must not add or replace one.
        const auto openAlert = app.account().activeLibrary().alert();
        app.theme().setChoice(ThemeChoice::sepia);
        QCOMPARE(QuenbarApp::preferences().value("theme").toString(), QString("sepia"));
        QCOMPARE(app.account().activeLibrary().alert(), openAlert);
    }
};

QTEST_MAIN(QuenbarAppTest)
#include "quenbar_app_test.moc"
