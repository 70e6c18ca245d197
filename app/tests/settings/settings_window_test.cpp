// The settings window over a real library: its sections, the backup section's
// switch, second folder and backup on demand, the language choice with its restart
// notice, the writing profile and brand name, and the support mail going to the
// mail program or the clipboard.
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <system_error>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "account/BackupSection.h"
#include "settings/DesktopHelp.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/GuidePreference.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsView.h"
#include "settings/WritingProfileSheet.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

// Catches URLs so that a test can inspect them in place of a mail program.
// QDesktopServices::openUrl calls the registered method by name through the meta-object system, so
// open has to stay a slot taking a QUrl on a QObject.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Each case runs against a library that init builds in the fixture's directory. The cases find
// widgets by object name, act on them, and compare the result with what the core library returns
// or, through runSql, with the rows in the database file itself. Work that finishes in the event
// loop is polled with the QTRY macros; what must already hold when a call returns is checked with
// the plain ones.
class SettingsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // The model is built with a reference to this object, so it is declared before model_ and
    // outlives it on destruction too.
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<LibraryModel> model_;
    RecordingPresenter presenter_;
    UrlRecorder urls_;

    // The same path goes to the model in init, so runSql reads and alters the database the model
    // is using.
    QString file() const { return fixture_->dir.filePath("library.sqlite"); }
    template <class T>
    static T* visible(QWidget& root, const QString& name) {
        // Queued updates run first, so the search sees the widgets as they are after the last
        // action. isVisibleTo asks whether a widget would show whenever root does, which skips
        // hidden matches without needing root on screen. The first match wins, a null name matches
        // widgets of any name, and no match gives nullptr, which tests use to prove absence.
        QCoreApplication::processEvents();
        for (T* widget : root.findChildren<T*>(name))
            if (widget->isVisibleTo(&root)) return widget;
        return nullptr;
    }

private slots:
    void initTestCase() { QDesktopServices::setUrlHandler("mailto", &urls_, "open"); }
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("model.ini"), QSettings::IniFormat);
        model_ = std::make_unique<LibraryModel>(file().toStdString(), *prefs_,
                                                fixture_->dir.filePath("Backups").toStdString(), nullptr, nullptr);
        // QtTest runs all cases on one test object, so recordings held in members would otherwise
        // carry over and upset counts such as opened.size().
        urls_.opened.clear();
        presenter_.alerts.clear();
    }
    void cleanup() {
        // The order is the reverse of init: the model goes before the settings it refers to, and
        // both go before the fixture whose directory holds their files.
        model_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void theSectionsStartOnBackups() {
        SettingsView view(*model_, fixture_->theme, presenter_, {});
        view.show();
        QStringList labels;
        // The exact list also fixes the order of the rows, which the clicks below rely on: index 3
        // is "Updates and shortcuts" and index 2 is "Account and privacy".
        for (auto* row : view.findChildren<SettingsRow*>()) labels << row->text();
        QCOMPARE(labels, (QStringList{"Backup and sync", "Appearance and language", "Account and privacy",
                                      "Updates and shortcuts", "Help and support"}));
        QCOMPARE(view.section(), SettingsView::Section::backup);
        QVERIFY(qobject_cast<BackupSection*>(view.content()));
        view.findChildren<SettingsRow*>()[3]->click();
        // content() is asked again after each click because the section's widget changes; here a
        // BackupSection has given way to a DesktopSettingsPane.
        QVERIFY(qobject_cast<DesktopSettingsPane*>(view.content()));
        QVERIFY(view.findChildren<SettingsRow*>()[3]->selected());
        QVERIFY(!view.findChildren<SettingsRow*>()[0]->selected());
        // Without an account session the account section is the settings pane's.
        view.findChildren<SettingsRow*>()[2]->click();
        QCOMPARE(view.section(), SettingsView::Section::privacy);
        QVERIFY(qobject_cast<DesktopSettingsPane*>(view.content()));
        QVERIFY(visible<QLineEdit>(*view.content(), "settings-brand"));
    }

    void theWritingProfileIsEditedAgain() {
        DesktopSettingsPane pane("Account and privacy", *model_, fixture_->theme, {});
        pane.show();
        QCOMPARE(visible<QLabel>(pane, "settings-library-location")->text(),
                 QString::fromStdString(quenbar::bindings::libraryLocationText(LibraryModel::defaultDatabasePath())));
        // Collects the labels anew at each call, so QTRY_COMPARE can poll it until the pane has
        // caught up with a save.
        const auto rows = [&] {
            QStringList shown;
            QCoreApplication::processEvents();
            for (auto* row : pane.findChildren<QLabel*>("settings-profile-row"))
                if (row->isVisibleTo(&pane)) shown << row->text();
            return shown;
        };
        // The expected text comes from the core's own profile, one "label · value" for each row.
        // The check that it is not empty keeps two empty lists from passing as equal.
        QStringList expected;
        for (const auto& row : model_->library()->firstRunWritingProfile().rows)
            expected << QString::fromStdString(row.label + " · " + row.value);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(rows(), expected);

        visible<QAbstractButton>(pane, "settings-edit-profile")->click();
        auto* sheet = pane.findChild<WritingProfileSheet*>();
        QVERIFY(sheet);
        sheet->findChild<QComboBox*>("profile-writer")->setCurrentIndex(4);  // the fourth choice: student
        // Index 0 is "Not set", so a choice's number is also its index.
        sheet->findChild<QComboBox*>("profile-process")->setCurrentIndex(2);  // planner
        const auto supports = sheet->findChildren<QCheckBox*>("profile-support");
        QCOMPARE(supports.size(), 4);
        // Switched on it goes to the end once; off it goes wholly.
        supports[3]->setChecked(true);
        // The list of supports grows as follows: box 3 gives analyze, box 1 makes it analyze,
        // draft, switching 3 off leaves draft, and switching it on again gives draft, analyze.
        // That is the order compared after the save; a leftover from the first switch would make
        // three entries.
        supports[1]->setChecked(true);
        supports[3]->setChecked(false);
        supports[3]->setChecked(true);
        sheet->findChild<QLineEdit*>("profile-goal")->setText("2500");
        // Not a whole number: the last goal that was one stays.
        sheet->findChild<QLineEdit*>("profile-goal")->setText("25x");
        sheet->saveProfile();
        const quenbar::WritingProfile saved = model_->library()->firstRunWritingProfile();
        QCOMPARE(saved.writerType, std::optional(quenbar::WriterType::student));
        QCOMPARE(saved.process, std::optional(quenbar::WritingProcess::planner));
        QCOMPARE(saved.supports, (std::vector{quenbar::SupportWanted::draft, quenbar::SupportWanted::analyze}));
        QCOMPARE(saved.dailyGoal, 2500u);
        // The sheet may leave the pane only once the event loop runs, so its absence is polled.
        // The second lookup further down depends on the old sheet being gone.
        QTRY_VERIFY(!pane.findChild<WritingProfileSheet*>());
        expected.clear();
        for (const auto& row : saved.rows) expected << QString::fromStdString(row.label + " · " + row.value);
        QTRY_COMPARE(rows(), expected);

        // A failing save keeps the sheet open with the core's message, and stores nothing.
        for (const char* change : {"INSERT", "UPDATE", "DELETE"})
            QCOMPARE(runSql(file(), QString("CREATE TRIGGER refuse_%1 BEFORE %1 ON app_setting BEGIN "
                                            "SELECT RAISE(ABORT, 'refused'); END;")
                                        .arg(change)),
                     QString());
        // The three triggers cover inserting, updating and deleting in app_setting, so the save is
        // refused whichever statement it uses. They are added only now because the first save had
        // to succeed.
        visible<QAbstractButton>(pane, "settings-edit-profile")->click();
        sheet = pane.findChild<WritingProfileSheet*>();
        // A new sheet starts from the stored profile: index 4 is the student saved above.
        QCOMPARE(sheet->findChild<QComboBox*>("profile-writer")->currentIndex(), 4);
        sheet->findChild<QComboBox*>("profile-writer")->setCurrentIndex(0);  // "Not set"
        sheet->saveProfile();
        QVERIFY(!sheet->error().isEmpty());
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel*>("profile-error")->text(), sheet->error());
        // The sheet now says "Not set", but the library still holds the student, so the refused
        // change did not leak into what is read back.
        QCOMPARE(model_->library()->firstRunWritingProfile().writerType, std::optional(quenbar::WriterType::student));
    }

    void theBrandNameIsStoredAndReadAgain() {
        DesktopSettingsPane pane("Account and privacy", *model_, fixture_->theme, {});
        pane.show();
        QCOMPARE(visible<QLineEdit>(pane, "settings-brand")->text(), QString());
        visible<QLineEdit>(pane, "settings-brand")->setText("Harbour Editions");
        visible<QAbstractButton>(pane, "settings-save-brand")->click();
        QCOMPARE(model_->library()->editorialOfficeBrand(), std::optional<std::string>("Harbour Editions"));
        // With no alert after the good save, the alert checked further down can only come from the
        // refused one.
        QCOMPARE(model_->alert(), std::nullopt);
        // Too long: the core's refusal is the alert and the typing stays.
        visible<QLineEdit>(pane, "settings-brand")->setText(QString(151, 'b'));
        visible<QAbstractButton>(pane, "settings-save-brand")->click();
        QVERIFY(model_->alert());
        QCOMPARE(visible<QLineEdit>(pane, "settings-brand")->text(), QString(151, 'b'));
        QCOMPARE(model_->library()->editorialOfficeBrand(), std::optional<std::string>("Harbour Editions"));
        // The first pane still shows the 151 typed letters, so a second pane is needed to show
        // that the field is filled from the stored name.
        DesktopSettingsPane again("Account and privacy", *model_, fixture_->theme, {});
        again.show();
        QCOMPARE(visible<QLineEdit>(again, "settings-brand")->text(), QString("Harbour Editions"));
    }

    void backupSwitchFolderAndBackupNow() {
        BackupSection section(*model_, presenter_);
        section.show();
        // The panel may not be there yet when the section is shown, so it is awaited before
        // anything reads through it.
        QTRY_VERIFY(section.panel());
        QVERIFY(section.panel()->empty.has_value());
        // Sets the switch and the folder together as a starting point. The steps below then change
        // one at a time: switch off with the folder kept, then folder gone with the switch still
        // off.
        section.updateSettings(true, "/tmp/elsewhere");
        QTRY_COMPARE(section.panel()->alsoFolder, std::optional<std::string>("/tmp/elsewhere"));
        // The switch keeps the second folder; stopping keeps the switch.
        visible<QCheckBox>(section, "backup-automatic")->setChecked(false);
        QTRY_VERIFY(!section.panel()->automatic);
        QCOMPARE(section.panel()->alsoFolder, std::optional<std::string>("/tmp/elsewhere"));
        visible<QAbstractButton>(section, "backup-stop")->click();
        QTRY_COMPARE(section.panel()->alsoFolder, std::nullopt);
        QVERIFY(!section.panel()->automatic);

        model_->createBook("The Lighthouse", "en");
        visible<QAbstractButton>(section, "backup-now")->click();
        // The end of the work and the refreshed list are awaited separately, since the panel may
        // be updated after busy() turns false.
        QTRY_VERIFY(!section.busy());
        QTRY_COMPARE(section.panel()->backups.size(), size_t(1));
        QCOMPARE(section.error(), std::nullopt);
        QVERIFY(visible<QAbstractButton>(section, "backup-restore"));
        // A restore is asked first; "Cancel" leaves the library alone.
        presenter_.next = {1, {}};
        section.confirmRestore(QString::fromStdString(section.panel()->backups[0].path));
        QCOMPARE(presenter_.alerts.back().title, QString("Restore this backup?"));
        QVERIFY(!model_->restoring());
        // The library on this computer is no account library.
        QVERIFY(!section.isAccountLibrary());
        QVERIFY(visible<QAbstractButton>(section, "backup-restore-file"));
        QVERIFY(!visible<QLabel>(section, "backup-account-note"));
    }

    void aFolderThatCannotBeMadeShowsWhy() {
        // The backups folder would lie under a plain file.
        QFile blocker(fixture_->dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // This model has its own database file, since model_ already uses library.sqlite in the
        // same directory. Its backups path runs through the plain file, so the folder cannot be
        // created.
        LibraryModel blocked(fixture_->dir.filePath("blocked.sqlite").toStdString(), *prefs_,
                             fixture_->dir.filePath("blocker/Backups").toStdString(), nullptr, nullptr);
        BackupSection section(blocked, presenter_);
        section.show();
        QTRY_VERIFY(section.panel());
        visible<QAbstractButton>(section, "backup-show-folder")->click();
        // The expected text is taken from the standard library's error for "not a directory", as
        // its wording differs between platforms.
        QCOMPARE(section.error(), QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message()));
        QTRY_COMPARE(visible<QLabel>(section, "backup-error")->text(), *section.error());
    }

    void languageChoiceReportsTheRestart() {
        DesktopSettingsPane pane("Appearance and language", *model_, fixture_->theme, {});
        pane.show();
        QCOMPARE(pane.language(), QString("system"));
        // Choosing the language already in force is no change, so there is neither a message nor a
        // restart button.
        pane.chooseLanguage("system");
        QCOMPARE(pane.message(), QString());
        QVERIFY(!visible<QAbstractButton>(pane, "settings-restart"));
        pane.chooseLanguage("de");
        QVERIFY(pane.message().contains("Deutsch"));
        // The choice is in the database as soon as chooseLanguage returns; the restart is needed
        // only to show it.
        QCOMPARE(runSql(file(), "SELECT value FROM app_setting WHERE key = 'ui.language';"), QString("de"));
        QTRY_VERIFY(visible<QAbstractButton>(pane, "settings-restart"));
        // No restart while an import runs.
        model_->setImporting(true);
        bool quit = false;
        // The callback stands for quitting the app, so the flag shows whether restartNow went
        // through with it. It must stay false while the model says an import is running.
        DesktopSettingsPane asked("Appearance and language", *model_, fixture_->theme, [&] { quit = true; });
        asked.restartNow();
        QVERIFY(!quit);
        model_->setImporting(false);
    }

    void supportMailGoesToTheMailProgramOrTheClipboard() {
        DesktopSettingsPane pane("Help and support", *model_, fixture_->theme, {});
        pane.show();
        pane.contactSupport("   ", false);
        QCOMPARE(model_->alert(), std::optional<std::string>("Write a message first."));
        // The alert from the blank message is cleared so that it does not linger into the sends
        // that follow.
        model_->setAlert(std::nullopt);
        pane.contactSupport("The export stops halfway.", true);
        QCOMPARE(urls_.opened.size(), 1);
        QVERIFY(urls_.opened[0].toString(QUrl::FullyEncoded).contains("Linux"));
        // A message of 3000 letters is not opened as a mail address: the count stays at 1 from the
        // mail before, and the draft goes to the clipboard with its subject, an empty line and
        // then the text.
        pane.contactSupport(QString(3000, 'a'), false);
        QCOMPARE(urls_.opened.size(), 1);
        QCOMPARE(pane.message(), QString("Email draft copied to clipboard."));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("Quenbar support\n\naaa"));
    }

    void featureGuideSlidesAndTheirSwitch() {
        DesktopHelp help({quenbar::HelpAction::featureGuide, "Feature guide", false}, *model_, fixture_->theme, {});
        help.show();
        QCOMPARE(help.slideCount(), 5);
        QVERIFY(!visible<QAbstractButton>(help, "help-back")->isEnabled());
        QCOMPARE(visible<QLabel>(help, "help-counter")->text(), QString("1 / 5"));
        // Slides are counted from 0 here but from 1 in the counter, so 2 is the third slide and 4
        // is the last of five.
        help.showSlide(2);
        auto* starters = visible<GuidePreference>(help, QString());
        QVERIFY(starters);
        const bool was = starters->on();
        starters->setOn(!was);
        // The stored key says "off", so its value is the reverse of the switch: a switch that was
        // on is now off and stores 1, and one that was off is now on and stores 0.
        QCOMPARE(runSql(file(), "SELECT value FROM app_setting WHERE key = 'stuck.off';"), QString(was ? "1" : "0"));
        help.showSlide(4);
        QVERIFY(!visible<GuidePreference>(help, QString()));
        QCOMPARE(visible<QAbstractButton>(help, "help-next")->text(), QString("Done"));
        visible<QAbstractButton>(help, "help-next")->click();
        QVERIFY(!help.isVisible());
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
