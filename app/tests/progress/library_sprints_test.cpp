// The library's sprint on an injected clock: which buttons each phase offers, logging
// the entered words once, and a reset that stores nothing.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "../../core/tests/support/temp_dir.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "progress/LibrarySprints.h"
#include "support/themed_test.h"

// Walks a LibrarySprints view through its phases by clicking its buttons and reading their labels
// back. Time moves only when a test adds to now_, which the model reads through its clock;
// view.refresh() then makes the view catch up without waiting for its timer. Each test's view is a
// local variable, so it is gone before cleanup() drops the model and then the fixture.
class LibrarySprintsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    std::unique_ptr<LibraryModel> model_;
    // The same test object serves every test and init() does not reset this, so a later test may
    // start from a time an earlier one has moved on. Tests should depend on differences, not on
    // this value.
    int64_t now_ = 1'774'778'400'000;

    std::string path() const { return fixture_->dir.filePath("library.sqlite").toStdString(); }
    std::string sql(const std::string& query) const { return quenbar::testing::sqlite3_cli(path(), query); }
    // Keeps the order of view.buttons(), so the comparisons below check the order of the buttons
    // as well as their labels.
    static QStringList shown(const LibrarySprints& view) {
        QStringList texts;
        for (auto* button : view.buttons()) texts << button->text();
        return texts;
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            path(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        model_->setClock([this] { return now_; });
    }
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void aSprintLogsItsEnteredWordsOnce() {
        LibrarySprints view(*model_, quenbar::bindings::sprintLengthOptions());
        view.show();
        // The timer runs while the view is shown, even before a sprint starts;
        // resetStoresNothing() checks that hiding the view stops it.
        QVERIFY(view.timer()->isActive());
        QCOMPARE(shown(view), QStringList{"Start"});
        QVERIFY(view.durationPicker()->isEnabled());
        QVERIFY(!view.wordsField()->isEnabled());
        QCOMPARE(view.clockLabel()->text(), QStringLiteral("25:00"));
        QVERIFY(view.recentLines().isEmpty());

        view.button("Start")->click();
        // The extra parentheses are needed: the preprocessor would otherwise split the braced list
        // at its comma and pass QCOMPARE three arguments.
        QCOMPARE(shown(view), (QStringList{"Pause", "Stop sprint"}));
        QVERIFY(!view.durationPicker()->isEnabled());
        QVERIFY(view.wordsField()->isEnabled());
        QCOMPARE(view.wordsField()->text(), QStringLiteral("0"));

        view.button("Pause")->click();
        // A minute passes during the pause. The clock still reads 25:00 after the refresh, so
        // paused time does not count against the sprint.
        now_ += 60'000;
        view.refresh();
        QCOMPARE(view.clockLabel()->text(), QStringLiteral("25:00"));
        QCOMPARE(shown(view), (QStringList{"Resume", "Stop sprint"}));
        view.button("Resume")->click();

        // The length runs out without a stop.
        now_ += 1'500'000;
        // The field already holds "0", so it is emptied first to keep that digit out of the typed
        // number. Key clicks then send real key events, as a user's typing would.
        view.wordsField()->clear();
        QTest::keyClicks(view.wordsField(), "250");
        view.refresh();
        QCOMPARE(shown(view), (QStringList{"Log", "Reset sprint"}));
        QCOMPARE(view.wordsLabel()->text(), QStringLiteral("250 words · Goal: 500"));
        view.button("Log")->click();
        QVERIFY(!model_->librarySprint());
        // 250 words over 25 minutes makes 10 words a minute.
        QCOMPARE(view.recentLines(), QStringList{"250 words in 25m 0s · 10 wpm"});
        // Two queries give two output lines, with columns parted by a bar. A count of 1 in each
        // table shows that one log writes one sprint and one writing session, both with 250 words.
        QCOMPARE(QString::fromStdString(sql("SELECT COUNT(*), SUM(words_written) FROM sprint_run; "
                                            "SELECT COUNT(*), SUM(words) FROM writing_session")),
                 QStringLiteral("1|250\n1|250\n"));
    }

    void resetStoresNothing() {
        LibrarySprints view(*model_, quenbar::bindings::sprintLengthOptions());
        view.show();
        view.button("Start")->click();
        // Stopping does not store or discard anything yet: it leads to the same choice of Log or
        // Reset as a sprint that ran its full length.
        view.button("Stop sprint")->click();
        QCOMPARE(shown(view), (QStringList{"Log", "Reset sprint"}));
        view.button("Reset sprint")->click();
        QCOMPARE(shown(view), QStringList{"Start"});
        QCOMPARE(QString::fromStdString(sql("SELECT COUNT(*) FROM sprint_run")), QStringLiteral("0\n"));
        view.hide();
        QVERIFY(!view.timer()->isActive());
    }
};

QTEST_MAIN(LibrarySprintsTest)
#include "library_sprints_test.moc"
