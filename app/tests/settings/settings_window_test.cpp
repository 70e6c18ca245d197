// The settings window over a real library: its sections, the backup section's
// switch, second folder and backup on demand, the language choice with its restart
// notice, and the support mail going to the mail program or the clipboard.
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "library/LibraryModel.h"
#include "settings/BackupSection.h"
#include "settings/DesktopHelp.h"
#include "settings/DesktopSettingsPane.h"
#include "settings/GuidePreference.h"
#include "settings/SettingsRow.h"
#include "settings/SettingsView.h"
#include "support/recording_presenter.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class SettingsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<LibraryModel> model_;
    RecordingPresenter presenter_;
    UrlRecorder urls_;

    QString file() const { return fixture_->dir.filePath("library.sqlite"); }
    template <class T>
    static T* visible(QWidget& root, const QString& name) {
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
        urls_.opened.clear();
        presenter_.alerts.clear();
    }
    void cleanup() {
        model_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void theSectionsStartOnBackups() {
        SettingsView view(*model_, fixture_->theme, presenter_, {});
        view.show();
        QStringList labels;
        for (auto* row : view.findChildren<SettingsRow*>()) labels << row->text();
        QCOMPARE(labels, (QStringList{"Backup and sync", "Appearance and language", "Updates and shortcuts",
                                      "Help and support"}));
        QCOMPARE(view.section(), SettingsView::Section::backup);
        QVERIFY(qobject_cast<BackupSection*>(view.content()));
        view.findChildren<SettingsRow*>()[3]->click();
        QVERIFY(qobject_cast<DesktopSettingsPane*>(view.content()));
        QVERIFY(view.findChildren<SettingsRow*>()[3]->selected());
        QVERIFY(!view.findChildren<SettingsRow*>()[0]->selected());
    }

    void backupSwitchFolderAndBackupNow() {
        BackupSection section(*model_, presenter_);
        section.show();
        QTRY_VERIFY(section.panel());
        QVERIFY(section.panel()->empty.has_value());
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
        QTRY_VERIFY(!section.busy());
        QTRY_COMPARE(section.panel()->backups.size(), size_t(1));
        QCOMPARE(section.error(), std::nullopt);
        QVERIFY(visible<QAbstractButton>(section, "backup-restore"));
        // A restore is asked first; "Cancel" leaves the library alone.
        presenter_.next = {1, {}};
        section.confirmRestore(QString::fromStdString(section.panel()->backups[0].path));
        QCOMPARE(presenter_.alerts.back().title, QString("Restore this backup?"));
        QVERIFY(!model_->restoring());
    }

    void languageChoiceReportsTheRestart() {
        DesktopSettingsPane pane("Appearance and language", *model_, fixture_->theme, {});
        pane.show();
        QCOMPARE(pane.language(), QString("system"));
        pane.chooseLanguage("system");
        QCOMPARE(pane.message(), QString());
        QVERIFY(!visible<QAbstractButton>(pane, "settings-restart"));
        pane.chooseLanguage("de");
        QVERIFY(pane.message().contains("Deutsch"));
        QCOMPARE(runSql(file(), "SELECT value FROM app_setting WHERE key = 'ui.language';"), QString("de"));
        QTRY_VERIFY(visible<QAbstractButton>(pane, "settings-restart"));
        // No restart while an import runs.
        model_->setImporting(true);
        bool quit = false;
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
        model_->setAlert(std::nullopt);
        pane.contactSupport("The export stops halfway.", true);
        QCOMPARE(urls_.opened.size(), 1);
        QVERIFY(urls_.opened[0].toString(QUrl::FullyEncoded).contains("Linux"));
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
        help.showSlide(2);
        auto* starters = visible<GuidePreference>(help, QString());
        QVERIFY(starters);
        const bool was = starters->on();
        starters->setOn(!was);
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
