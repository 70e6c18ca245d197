// The first-run questionnaire over a real empty library: the answers each way out
// stores, read back with the sqlite3 shell, the aids the help page preselects, and
// the finish that leads to the importer.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QtTest>

#include "library/LibraryModel.h"
#include "settings/FirstRunView.h"
#include "support/sql_shell.h"
#include "support/themed_test.h"

// Walks the first-run questionnaire by its object names over a new, empty library and checks what
// each way of leaving it stores. The helpers let pending events run before they look for a widget
// and pass over hidden ones, so a test sees the page as the writer would at that moment. Stored
// answers are read with the sqlite3 shell from the file, apart from the model that wrote them.
// init() and cleanup() give each test its own folder, preferences and library.
class FirstRunViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<QSettings> prefs_;
    std::unique_ptr<LibraryModel> model_;
    QString file_;

    template <class T>
    T* find(FirstRunView& view, const QString& name) {
        // Lets a page change finish before the search. A null result is an answer too: tests use
        // it to show that a button is not on the current page.
        QCoreApplication::processEvents();
        for (T* widget : view.findChildren<T*>(name))
            if (widget->isVisibleTo(&view)) return widget;
        return nullptr;
    }
    void click(FirstRunView& view, const QString& name) {
        auto* button = find<QAbstractButton>(view, name);
        // On failure this returns from the helper only and names the missing button, so the click
        // below does not run on null.
        QVERIFY2(button, qPrintable(name));
        button->click();
        QCoreApplication::processEvents();
    }
    QString setting(const QString& key) {
        return runSql(file_, "SELECT value FROM app_setting WHERE key = '" + key + "';");
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        prefs_ = std::make_unique<QSettings>(fixture_->dir.filePath("model.ini"), QSettings::IniFormat);
        file_ = fixture_->dir.filePath("library.sqlite");
        model_ = std::make_unique<LibraryModel>(file_.toStdString(), *prefs_, std::nullopt, nullptr, nullptr);
    }
    void cleanup() {
        // The model goes first, since it was built on the preferences and on a file in the
        // fixture's folder.
        model_.reset();
        prefs_.reset();
        fixture_.reset();
    }

    void eachWayOutStoresTheAnswers_data() {
        QTest::addColumn<QString>("genres");
        QTest::addColumn<QString>("goal");
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("startWriting");
        QTest::addColumn<QString>("storedGoal");
        QTest::addColumn<QString>("storedGenre");
        QTest::addColumn<QString>("screen");
        QTest::newRow("defaults") << "" << "" << "" << false << "1000" << "" << "";
        // The text is split at commas, trimmed and rid of its blank parts, so " a, ,b ," is stored
        // as "a, b". This row starts writing because the genre is kept on the project.
        QTest::newRow("genres") << " a, ,b ," << "" << "" << true << "1000" << "a, b" << "write:";
        // A negative goal is not turned into a number: the stored value is empty, not 0 and not
        // the default of 1000.
        QTest::newRow("negative goal") << "" << "-5" << "" << false << "" << "" << "";
        // The commas are read as digit grouping. The number is 2 to the power of 32, one more than
        // 32 bits hold, so it is stored as the largest value that fits, 4294967295.
        QTest::newRow("goal past 32 bits") << "" << "4,294,967,296" << "" << false << "4294967295" << "" << "";
        // The way of working decides where writing begins: a planner lands on the outline board,
        // while the row with no choice lands on the writing screen.
        QTest::newRow("planner") << "" << "" << "planner" << true << "1000" << "" << "outline:board";
    }
    void eachWayOutStoresTheAnswers() {
        QFETCH(QString, genres);
        QFETCH(QString, goal);
        QFETCH(QString, process);
        QFETCH(bool, startWriting);
        QFETCH(QString, storedGoal);
        QFETCH(QString, storedGenre);
        QFETCH(QString, screen);
        QVERIFY(model_->needsFirstRun());
        FirstRunView view(*model_);
        view.show();
        if (!process.isEmpty()) {
            auto* picker = find<QComboBox>(view, "setup-How you work");
            // Chosen by the item's data, so the test holds whatever label the picker shows.
            picker->setCurrentIndex(picker->findData(process));
        }
        click(view, "setup-next");
        QCOMPARE(view.step(), 1);
        // An empty column leaves the field as the form filled it, which is how the rows without a
        // goal come to store 1000.
        if (!genres.isEmpty()) find<QLineEdit>(view, "setup-Genres")->setText(genres);
        if (!goal.isEmpty()) find<QLineEdit>(view, "setup-Daily word goal")->setText(goal);
        if (startWriting) {
            // Page 1 is already open, so one click for each remaining page ends on the last, where
            // the next button is gone.
            for (int page = 1; page < view.stepCount() - 1; ++page) click(view, "setup-next");
            QVERIFY(!find<QAbstractButton>(view, "setup-next"));
            QCOMPARE(find<QAbstractButton>(view, "setup-primary")->text(), QString("Start writing"));
            click(view, "setup-primary");
        } else {
            // Leaves from page 1 without seeing the later pages. The settings below are still
            // stored in full, but no project is made.
            click(view, "setup-library");
        }
        QVERIFY(!model_->needsFirstRun());
        QCOMPARE(setting("first_run.done"), QString("1"));
        QCOMPARE(setting("writing.daily_goal"), storedGoal);
        QCOMPARE(setting("profile.supports"), QString("[]"));
        QCOMPARE(setting("profile.process"), process);
        QCOMPARE(setting("profile.writer_type"), QString());
        QCOMPARE(setting("proofread.on"), QString("0"));
        QCOMPARE(setting("stuck.off"), QString("1"));
        QCOMPARE(setting("backup.auto"), QString("1"));
        QCOMPARE(setting("backup.also_folder"), QString());
        QCOMPARE(runSql(file_, "SELECT count(*) FROM project;"), QString(startWriting ? "1" : "0"));
        if (!startWriting) return;
        QCOMPARE(runSql(file_, "SELECT ifnull(genre, '') FROM project;"), storedGenre);
        QCOMPARE(runSql(file_, "SELECT name FROM story_bible_entry WHERE type = 'character';"), QString("Protagonist"));
        QVERIFY(model_->selectedBookID());
        // The screen is set some time after the click, so this waits for it.
        QTRY_VERIFY(model_->currentScreen());
        QCOMPARE(QString::fromStdString(model_->currentScreen()->id), screen);
    }

    void leavingTheHelpPageSetsTheAidsAfresh() {
        FirstRunView view(*model_);
        view.show();
        click(view, "setup-next");
        click(view, "setup-next");
        // Two clicks lead from page 0 to page 2, where the kinds of help are chosen.
        find<QCheckBox>(view, "setup-support-improve")->setChecked(true);
        find<QCheckBox>(view, "setup-support-draft")->setChecked(true);
        click(view, "setup-next");
        // The aids are preselected from that choice at the moment the help page is left.
        QVERIFY(find<QCheckBox>(view, "setup-proofread")->isChecked());
        QVERIFY(find<QCheckBox>(view, "setup-nudge")->isChecked());
        // Both aids are now set against the preselection, so the second pass can show which of the
        // two wins.
        find<QCheckBox>(view, "setup-proofread")->setChecked(false);
        find<QCheckBox>(view, "setup-typewriter")->setChecked(true);
        click(view, "setup-back");
        QVERIFY(!find<QAbstractButton>(view, "setup-primary"));
        click(view, "setup-next");
        // Leaving the help page again sets the aids anew: proofreading is back on and typewriter
        // mode is off, so changes made by hand do not outlast a trip back.
        QVERIFY(find<QCheckBox>(view, "setup-proofread")->isChecked());
        QVERIFY(!find<QCheckBox>(view, "setup-typewriter")->isChecked());
        const auto answers = view.answers();
        QCOMPARE(answers.supports,
                 (std::vector{quenbar::SupportWanted::improve, quenbar::SupportWanted::draft}));
        // The first page has no way back.
        while (view.step() > 0) click(view, "setup-back");
        QVERIFY(!find<QAbstractButton>(view, "setup-back"));
    }

    void aDraftInProgressFinishesInTheImporter() {
        FirstRunView view(*model_);
        view.show();
        click(view, "setup-next");
        auto* phase = find<QComboBox>(view, "setup-Your book");
        phase->setCurrentIndex(phase->findData(QString("draft")));
        while (view.step() < view.stepCount() - 1) click(view, "setup-next");
        // With a draft already in progress the last page changes its main button from "Start
        // writing" to importing.
        QCOMPARE(find<QAbstractButton>(view, "setup-primary")->text(), QString("Import manuscript"));
        QCOMPARE(find<QAbstractButton>(view, "setup-sample")->text(), QString("Explore a sample book"));
        click(view, "setup-primary");
        QVERIFY(model_->showImporter());
        // The answers are handed to the model for the import to use, and the first run already
        // counts as done although no project exists yet.
        QVERIFY(model_->firstImportAnswers());
        QCOMPARE(model_->firstImportAnswers()->phase, std::optional(quenbar::BookPhase::draft));
        QVERIFY(!model_->needsFirstRun());
        QCOMPARE(runSql(file_, "SELECT count(*) FROM project;"), QString("0"));
    }
};

QTEST_MAIN(FirstRunViewTest)
#include "first_run_view_test.moc"
