// Start-up: the command line, the preferences store, the interface language and the lock alert.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <quenbar/bindings.h>

#include "platform/Preferences.h"
#include "shell/QuenbarApp.h"
#include "shell/StartupOptions.h"

using Mode = StartupOptions::Mode;

// Covers what is settled at start: arguments parsed into StartupOptions, the ini file that holds
// the preferences, the language taken from the library file or the system, and the alert for a
// library that can't be opened. The functions are called in this process, except for the exit
// status, which needs the real binary. The language cases change state of the whole process, such
// as the default locale, so the two that store a language put English back for the cases after
// them.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        // The mode travels as an int, so the enum needs no metatype declaration.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("measurementArgument");
        QTest::addColumn<bool>("relaunched");
        QTest::newRow("nothing") << QStringList{"quenbar"} << int(Mode::app) << QString() << false;
        QTest::newRow("perf last") << QStringList{"quenbar", "--perf"} << int(Mode::measurementNoArgument) << QString()
                                   << false;
        // The word after --perf is taken whatever it looks like, so --smoke becomes the argument
        // here and doesn't select the self-check.
        QTest::newRow("perf takes the next option as its argument")
            << QStringList{"quenbar", "--perf", "--smoke"} << int(Mode::measurement) << QString("--smoke") << false;
        QTest::newRow("perf wins over smoke")
            << QStringList{"quenbar", "--smoke", "--perf", "typing"} << int(Mode::measurement) << QString("typing") << false;
        // The second --perf stands last with nothing after it, yet the mode isn't
        // measurementNoArgument, because the first one already has its argument "a".
        QTest::newRow("the first perf counts")
            << QStringList{"quenbar", "--perf", "a", "--perf"} << int(Mode::measurement) << QString("a") << false;
        QTest::newRow("smoke anywhere") << QStringList{"quenbar", "x", "--smoke"} << int(Mode::selfCheck) << QString()
                                        << false;
        QTest::newRow("relaunched") << QStringList{"quenbar", "--relaunched"} << int(Mode::app) << QString() << true;
        QTest::newRow("matching is case-sensitive")
            << QStringList{"quenbar", "--Perf", "--SMOKE", "--Relaunched"} << int(Mode::app) << QString() << false;
        // The first element is the program path and must be skipped; read as an option, it would
        // give measurementNoArgument.
        QTest::newRow("the program path is no option") << QStringList{"--perf"} << int(Mode::app) << QString() << false;
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        QFETCH(QString, measurementArgument);
        QFETCH(bool, relaunched);
        const StartupOptions options = StartupOptions::parse(arguments);
        QCOMPARE(int(options.mode), mode);
        QCOMPARE(options.measurementArgument, measurementArgument);
        QCOMPARE(options.relaunched, relaunched);
    }

    void perfAsTheLastArgumentEndsWithStatusTwo() {
        QProcess app;
        // --perf comes last and so lacks its argument; the option before it doesn't count as one.
        app.start(QUENBAR_APP_BINARY, {"--relaunched", "--perf"});
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 2);
        QVERIFY(app.readAllStandardOutput().isEmpty());
    }

    void preferencesSuiteIsAFileOfItsOwn() {
        QCOMPARE(*preferences::storeFile("/c", ""), QString("/c/Quenbar/preferences.ini"));
        QCOMPARE(*preferences::storeFile("/c", "work"), QString("/c/Quenbar/suites/work.ini"));
        // Dots within a name are accepted. The refused names below are a bare "." or ".." and
        // those with a slash.
        QCOMPARE(*preferences::storeFile("/c", "com.quenbar.account.ab12"),
                 QString("/c/Quenbar/suites/com.quenbar.account.ab12.ini"));
        // A name that would lead the store out of its folder is refused.
        for (const char* refused : {"../elsewhere", "a/b", ".", "..", "/etc/x"})
            QVERIFY2(!preferences::storeFile("/c", refused), refused);
    }

    void emptySuiteVariableMeansTheStandardStore() {
        QTemporaryDir config;
        // Both variables are set before the store is asked for, since later calls return the same
        // object, as checked below.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("QUENBAR_PREFERENCES_SUITE", "");
        QSettings& store = QuenbarApp::preferences();
        QCOMPARE(store.fileName(), config.path() + "/Quenbar/preferences.ini");
        QCOMPARE(&QuenbarApp::preferences(), &store);
        store.setValue("theme", "dark");
        // QSettings writes lazily; without the sync the file might not exist yet at the next
        // check.
        store.sync();
        QVERIFY(QFile::exists(store.fileName()));
    }

    void languageOfAFirstStartFollowsTheSystem() {
        QTemporaryDir folder;
        // Only a path: no library is created there, which stands for a first start.
        const std::string missing = folder.filePath("library.sqlite").toStdString();
        const QString language = QuenbarApp::fixInterfaceLanguage(missing);
        QCOMPARE(LaunchValues::current().launchLanguageSetting, QString("system"));
        QCOMPARE(LaunchValues::current().language, language);
        std::vector<std::string> preferred;
        for (const QString& tag : QLocale::system().uiLanguages()) preferred.push_back(tag.toStdString());
        // The expected language is worked out from this system's own list, in its order, so the
        // case holds whatever language the machine uses.
        QCOMPARE(language.toStdString(), quenbar::bindings::bestInterfaceLanguage("system", preferred));
        // Only the language part is compared, because a locale name carries a territory too:
        // "de_DE" against "de" matches on "de".
        QCOMPARE(QLocale().name().left(2), language.left(2));
        // Looking for a stored language must not create the library as a side effect.
        QVERIFY(!QFile::exists(folder.filePath("library.sqlite")));
    }

    void storedLanguageOverridesTheSystemForCoreAndPlatformTexts() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("library.sqlite").toStdString();
        {
            // Scoped so that the library is closed again before the start-up code reads the
            // language from the same file.
            quenbar::bindings::BookLibrary library(path);
            library.prefsSetLanguage("de");
        }
        // A failed QCOMPARE returns from the function at once. The guard still runs then, so
        // German doesn't leak into later cases that compare English texts.
        const auto backToEnglish = qScopeGuard([] {
            quenbar::bindings::setInterfaceLanguage("en");
            QLocale::setDefault(QLocale(QLocale::English));
        });
        QCOMPARE(QuenbarApp::fixInterfaceLanguage(path), QString("de"));
        QCOMPARE(LaunchValues::current().launchLanguageSetting, QString("de"));
        QCOMPARE(QLocale().language(), QLocale::German);
        // The escape takes exactly four hex digits, so the "en" after it remains text.
        QCOMPARE(quenbar::bindings::localizedCatalog("Close"), std::string("Schlie\u00DFen"));
        // Qt's own buttons speak the language too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
    }

    void storedLanguageSetsTheWindowDirectionAndNumbers() {
        const struct {
            const char* code;
            Qt::LayoutDirection direction;
            // 1234 as each locale writes it; Arabic has its own digits and its own thousands
            // separator.
            const char* thousands;
        } rows[] = {{"ar", Qt::RightToLeft, "\u0661\u066C\u0662\u0663\u0664"},
                    {"zh-tw", Qt::LeftToRight, "1,234"},
                    {"de", Qt::LeftToRight, "1.234"},
                    {"en", Qt::LeftToRight, "1,234"}};
        const auto backToEnglish = qScopeGuard([] {
            quenbar::bindings::setInterfaceLanguage("en");
            QLocale::setDefault(QLocale(QLocale::English));
            // The Arabic row turns the whole application right to left, so the direction is put
            // back too.
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        });
        for (const auto& row : rows) {
            QTemporaryDir folder;
            const std::string path = folder.filePath("library.sqlite").toStdString();
            {
                quenbar::bindings::BookLibrary library(path);
                library.prefsSetLanguage(row.code);
            }
            QCOMPARE(QuenbarApp::fixInterfaceLanguage(path), QString(row.code));
            QCOMPARE(QGuiApplication::layoutDirection(), row.direction);
            QCOMPARE(QLocale().toString(1234), QString::fromUtf8(row.thousands));
        }
        // Reads the locale left by the last row, so "en" has to stay last in the table.
        QCOMPARE(QLocale().territory(), QLocale::UnitedStates);
    }

    void lockAlertTitleTellsAnotherCopyFromOtherFailures() {
        const quenbar::Notice texts = quenbar::bindings::instanceLockMessage();
        QCOMPARE(texts.title, std::string("Quenbar is already open"));
        QCOMPARE(texts.body, std::string("Another copy of Quenbar is using your library. Switch to it to keep writing."));
        // The same notice goes into both calls and only the message differs. The notice's own body
        // gets the "already open" title; another message gets the general title and is shown
        // unchanged.
        const Alert held = QuenbarApp::lockAlert(QString::fromStdString(texts.body), texts);
        QCOMPARE(held.title, QString("Quenbar is already open"));
        QCOMPARE(held.message, QString::fromStdString(texts.body));
        QCOMPARE(held.buttons.size(), size_t(1));
        QCOMPARE(held.buttons[0].text, QString("Close"));
        const Alert other = QuenbarApp::lockAlert("The library couldn't be read or saved (disk I/O error).", texts);
        QCOMPARE(other.title, QString::fromUtf8("Quenbar couldn\u2019t open your library"));
        QCOMPARE(other.message, QString("The library couldn't be read or saved (disk I/O error)."));
        QCOMPARE(defaultAnswer(other), 0);
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
