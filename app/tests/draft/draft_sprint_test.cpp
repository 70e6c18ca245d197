// The draft's writing sprint on an injected clock: set-up, countdown, pause, stop
// and logging, the bar's chip in step, and the words of the sprint's own book.

#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include "../../core/tests/support/temp_dir.h"
#include "controls/ButtonStyles.h"
#include "draft/AidChip.h"
#include "draft/DraftProgress.h"
#include "draft/DraftSprint.h"
#include "library/LibraryModel.h"
#include "support/themed_test.h"
#include "theme/Icons.h"

// Drives a writing sprint through the panel's own buttons while a settable clock and direct
// database writes stand for passing time and typing. Before each test, init builds a fresh library
// with two books of known word counts and selects the first. The tests then move now_ or the
// stored counts, refresh the panel and the bar by hand, and read their texts. Both widgets are
// built on the one model, so what the panel starts must appear on the bar.
class DraftSprintTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ThemeFixture> fixture_;
    // Built from the fixture's directory and preferences, so it has to go before fixture_; cleanup
    // resets the two in that order.
    std::unique_ptr<LibraryModel> model_;
    // Milliseconds: adding 605'000 is ten minutes and five seconds. Nothing resets it between
    // tests, so they rely on differences and not on this value.
    int64_t now_ = 1'774'778'400'000;
    std::string first_;
    std::string second_;

    std::string path() const { return fixture_->dir.filePath("library.sqlite").toStdString(); }
    std::string sql(const std::string& query) const { return quenbar::testing::sqlite3_cli(path(), query); }
    // Writes behind the model's back, hence the reload, without which the model would keep the old
    // count. Every chapter of the book gets the number, so it equals the book's total just while
    // the book has one chapter.
    void setWords(const std::string& book, int words) {
        sql("UPDATE chapter SET word_count = " + std::to_string(words) + " WHERE project_id = '" + book + "'");
        model_->reloadBooks();
    }

private slots:
    void initTestCase() { QVERIFY(icons::loadFont()); }

    void init() {
        fixture_ = std::make_unique<ThemeFixture>();
        model_ = std::make_unique<LibraryModel>(
            path(), fixture_->prefs, std::nullopt, nullptr,
            [](LibraryModel::Library& library, const std::string& id) { return library.libraryChapterDocument(id); });
        // Reads now_ at the time of the call, so changing the field is enough to move the model's
        // time.
        model_->setClock([this] { return now_; });
        first_ = model_->library()->booksCreate(quenbar::NewBook{"First", "en"}).id;
        second_ = model_->library()->booksCreate(quenbar::NewBook{"Second", "en"}).id;
        setWords(first_, 1000);
        setWords(second_, 50);
        model_->selectBook(first_);
    }
    void cleanup() {
        model_.reset();
        fixture_.reset();
    }

    void aSprintRunsPausesStopsAndLogsOnce() {
        DraftProgress bar(*model_);
        bar.show();
        DraftSprint sprint(*model_);
        sprint.show();
        QVERIFY(sprint.timer()->isActive());
        QCOMPARE(sprint.durationPicker()->currentText(), QStringLiteral("25m"));
        QCOMPARE(sprint.goalPicker()->currentText(), QStringLiteral("500w"));
        QCOMPARE(bar.sprintChip()->text(), QStringLiteral("Sprint"));
        QVERIFY(!bar.sprintChip()->on());

        sprint.startButton()->click();
        QCOMPARE(bar.sprintChip()->text(), QStringLiteral("25:00"));
        QCOMPARE(sprint.clockLabel()->text(), QStringLiteral("25:00"));
        QVERIFY(bar.sprintChip()->on());

        // Ten minutes and five seconds on, 120 words in, another book selected.
        now_ += 605'000;
        setWords(first_, 1120);
        // The sprint stays with the book it began on: this one holds 50 words, so counting the
        // selected book could not give 1120 - 1000 = 120.
        model_->selectBook(second_);
        sprint.refresh();
        bar.refreshSprint();
        QCOMPARE(bar.sprintChip()->text(), QStringLiteral("14:55 +120w"));
        QCOMPARE(sprint.goalLabel()->text(), QStringLiteral("+120w / 500 goal"));

        sprint.pauseButton()->click();
        now_ += 120'000;
        sprint.refresh();
        bar.refreshSprint();
        QCOMPARE(bar.sprintChip()->text(), QStringLiteral("14:55 \u23F8"));
        QVERIFY(!bar.sprintChip()->on());
        QCOMPARE(sprint.pauseButton()->text(), QStringLiteral("Resume"));

        sprint.finishButton()->click();
        QCOMPARE(bar.sprintChip()->text(), QStringLiteral("Done! +120w"));
        QVERIFY(bar.sprintChip()->on());
        QCOMPARE(sprint.finishButton()->text(), QStringLiteral("Log sprint"));
        QVERIFY(!sprint.pauseButton()->isVisible());

        // A failing store keeps the sprint and its button.
        sql("CREATE TRIGGER refuse BEFORE INSERT ON sprint_run BEGIN SELECT RAISE(ABORT, 'refused'); END");
        sprint.finishButton()->click();
        QVERIFY(model_->draftSprint());
        QVERIFY(model_->alert().has_value());
        QCOMPARE(sprint.finishButton()->text(), QStringLiteral("Log sprint"));
        sql("DROP TRIGGER refuse");
        sprint.finishButton()->click();
        QVERIFY(!model_->draftSprint());
        QVERIFY(sprint.startButton()->isVisible());
        // One row proves that the refused attempt left nothing behind. Its 605 seconds leave out
        // the 120 spent paused, and the leading 1 says the row belongs to the first book.
        QCOMPARE(QString::fromStdString(sql("SELECT project_id = '" + first_ +
                                            "', words_written, duration_seconds FROM sprint_run")),
                 QStringLiteral("1|120|605\n"));
    }

    void theRedrawRunsOnlyWhileShown() {
        // No sprint is started here, so the timer depends on the widget being visible and not on a
        // running countdown.
        DraftSprint sprint(*model_);
        QVERIFY(!sprint.timer()->isActive());
        sprint.show();
        QVERIFY(sprint.timer()->isActive());
        sprint.hide();
        QVERIFY(!sprint.timer()->isActive());
    }
};

QTEST_MAIN(DraftSprintTest)
#include "draft_sprint_test.moc"
