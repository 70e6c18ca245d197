// The revision plan over a real library: the goal a new plan starts with, steps
// ticked in the order they were done, a step's button that saves before it opens
// its screen, the note's limit in UTF-16 units, a stored plan the core cannot read
// replaced by a fresh one, and the screen row's button with the plan's progress.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "controls/ButtonStyles.h"
#include "navigation/ScreenRowView.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"
#include "workspace/BookRevisionSheet.h"
#include "workspace/BookView.h"
#include "workspace/RevisionPlanButton.h"

namespace {

// Builds one paragraph with exactly count words: words(3) gives "<p>Tide tide tide</p>". The space
// goes in front of each word but the first, so none is left at the end.
std::string words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i ? " tide" : "Tide";
    return "<p>" + text + "</p>";
}

QStringList texts(const QComboBox* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

}  // namespace

// Each case opens the sheet on a fresh fixture, ticks steps or edits the note, and compares three
// views of the plan: the sheet's own copy, the model and the raw column read by SQL. Reading the
// column directly shows what was really written, apart from what the model reports.
class BookRevisionSheetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    LibraryModel& model() const { return *fixture_->model; }
    // Runs outside the model, on the library file itself, so a change made this way is not
    // announced to the model.
    QString sql(const QString& statement) const { return runSql(fixture_->libraryPath(), statement); }
    // There is no WHERE clause, so this relies on the fixture holding a single book. Empty text
    // means that no plan has been stored.
    QString storedPlan() const { return sql("SELECT revision_plan FROM project"); }
    // Without an argument the selected book is dereferenced, so a case that clears the selection
    // must pass the book itself.
    std::unique_ptr<BookRevisionSheet> sheet(std::optional<quenbar::ProjectSummary> book = std::nullopt) const {
        auto shown = std::make_unique<BookRevisionSheet>(model(), book ? *book : *model().selectedBook(),
                                                         quenbar::bindings::revisionGoals());
        shown->show();
        return shown;
    }
    // The sheet is handed the summary from selectedBook(), so the books are reloaded after the
    // chapter is replaced. Call this before sheet(), or the sheet gets the summary from before the
    // change.
    void writeWords(int count) {
        fixture_->library().librarySaveDocument(*model().openChapterID(),
                                                quenbar::bindings::documentFromHtml(words(count)));
        model().reloadBooks();
    }
    // A click toggles the box, so ticking the same step twice takes it back.
    static void tick(BookRevisionSheet& sheet, const std::string& step) { sheet.stepBox(step)->click(); }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    // The rows sit on both sides of the boundary: 499 words still get the drafting goal, 500 get
    // the continuity one.
    void aNewPlanStartsOnTheGoalForTheBooksLength_data() {
        QTest::addColumn<int>("words");
        QTest::addColumn<QString>("goal");
        QTest::newRow("499 words") << 499 << "draft";
        QTest::newRow("500 words") << 500 << "continuity";
    }
    void aNewPlanStartsOnTheGoalForTheBooksLength() {
        QFETCH(int, words);
        QFETCH(QString, goal);
        writeWords(words);
        auto shown = sheet();
        QVERIFY(shown->loaded());
        QCOMPARE(QString::fromStdString(shown->plan().goal), goal);
        QCOMPARE(shown->goalPicker()->currentData().toString(), goal);
        QCOMPARE(texts(shown->goalPicker()),
                 (QStringList{"Find plot holes and inconsistencies", "Improve pacing and character arcs",
                              "Finish my first draft", "Prepare for an editor", "Prepare for publication"}));
        // An empty token marks a plan that has not come from storage.
        QVERIFY(shown->plan().token.empty());
        QVERIFY(!shown->content()->isHidden());
        QVERIFY(shown->saveButton()->isEnabled());
    }

    // "Continue" marks the first step of the goal that is not done; the others say "Open". Ticking
    // continuity, timeline and continuity again leaves only timeline, and a further tick puts
    // continuity behind it. The list thus follows the order of ticking, not the order on screen.
    void stepsKeepTheOrderTheyWereDoneIn() {
        writeWords(800);
        auto shown = sheet();
        QCOMPARE(shown->stepButton("continuity")->text(), QStringLiteral("Continue"));
        QCOMPARE(shown->stepButton("timeline")->text(), QStringLiteral("Open"));
        QCOMPARE(shown->stepButton("timeline")->toolTip(), QStringLiteral("Check the order of events"));
        tick(*shown, "continuity");
        tick(*shown, "timeline");
        tick(*shown, "continuity");
        QCOMPARE(shown->plan().done, (std::vector<std::string>{"timeline"}));
        QCOMPARE(shown->stepButton("continuity")->text(), QStringLiteral("Continue"));
        tick(*shown, "continuity");
        QCOMPARE(shown->plan().done, (std::vector<std::string>{"timeline", "continuity"}));
        QCOMPARE(shown->stepButton("bible")->text(), QStringLiteral("Continue"));
        QCOMPARE(shown->progressLabel()->text(), QStringLiteral("Mark each step when you finish it."));

        // Another goal keeps the ticks its steps share.
        shown->goalPicker()->setCurrentIndex(shown->goalPicker()->findData("editor"));
        // Changing the index in code does not emit activated, so the user's choice is imitated by
        // hand.
        emit shown->goalPicker()->activated(shown->goalPicker()->currentIndex());
        QVERIFY(shown->stepBox("continuity")->isChecked());
        // This goal has no timeline step, so there is no box for it, yet its tick stays in the
        // plan and returns with the earlier goal.
        QVERIFY(!shown->stepBox("timeline"));
        QCOMPARE(shown->plan().done, (std::vector<std::string>{"timeline", "continuity"}));
        for (const char* step : {"pacing", "readability", "export"}) tick(*shown, step);
        // Completion is judged by the four steps of the goal on show, although the done list holds
        // five entries by now.
        QCOMPARE(shown->progressLabel()->text(), QStringLiteral("All steps complete"));
        for (const char* step : {"continuity", "pacing", "readability", "export"})
            QCOMPARE(shown->stepButton(step)->text(), QStringLiteral("Open"));

        shown->goalPicker()->setCurrentIndex(shown->goalPicker()->findData("continuity"));
        emit shown->goalPicker()->activated(shown->goalPicker()->currentIndex());
        shown->save();
        QCOMPARE(shown->result(), int(QDialog::Accepted));
        const QString stored = storedPlan();
        // The text is compared literally, so the key order and the lack of spaces are part of what
        // is checked. The token differs from save to save and is left out of the prefix.
        const QString expected = "{\"done\":[\"timeline\",\"continuity\",\"pacing\",\"readability\",\"export\"],"
                                 "\"goal\":\"continuity\",\"intent\":\"\",\"token\":\"";
        QVERIFY2(stored.startsWith(expected), qPrintable(stored));
        // Split at the quotation marks, the stored text ends in the token followed by the closing
        // brace, so the second section from the end is the token.
        QCOMPARE(QString::fromStdString(model().library()->revisionPlan(fixture_->bookId())->token),
                 stored.section('"', -2, -2));
    }

    void aStepSavesFirstAndThenOpensItsScreen() {
        writeWords(800);
        auto shown = sheet();
        tick(*shown, "continuity");
        // A plan saved elsewhere meanwhile: the sheet keeps its copy and opens nothing.
        model().library()->revisionPlanSave(fixture_->bookId(), {"draft", {}, "", ""});
        QTest::mouseClick(shown->stepButton("timeline"), Qt::LeftButton);
        QCOMPARE(shown->problem(), QStringLiteral("A newer plan was saved elsewhere. Reopen the plan before editing."));
        QVERIFY(!shown->problemLabel()->isHidden());
        // Rejected is also the result of a dialog that has not finished, so this says only that
        // the sheet was not accepted.
        QCOMPARE(shown->result(), int(QDialog::Rejected));
        QCOMPARE(model().screenId(), std::string("write:"));

        // A new sheet reads the newer plan, and this time the step's button goes all the way: the
        // tick is stored, the sheet is accepted, and the model moves to the step's screen and
        // stage.
        auto reopened = sheet();
        QCOMPARE(reopened->plan().goal, std::string("draft"));
        tick(*reopened, "outline");
        QTest::mouseClick(reopened->stepButton("bible"), Qt::LeftButton);
        QCOMPARE(reopened->result(), int(QDialog::Accepted));
        QVERIFY(storedPlan().startsWith("{\"done\":[\"outline\"],\"goal\":\"draft\""));
        QCOMPARE(model().screenId(), std::string("story-bible:"));
        QCOMPARE(model().stage(), quenbar::Stage::plan);
    }

    void theNoteIsCountedInUtf16Units() {
        auto shown = sheet();
        const QString astral = QString::fromUcs4(U"\U0001F600");
        // Each of these characters takes two UTF-16 units, so 600 of them make 1,200 and just fit.
        shown->intentField()->setPlainText(astral.repeated(600));
        QVERIFY(shown->noteWarning()->isHidden());
        QVERIFY(shown->saveButton()->isEnabled());
        shown->intentField()->setPlainText(QString(1201, u'a'));
        QVERIFY(!shown->noteWarning()->isHidden());
        QCOMPARE(shown->noteWarning()->text(), QStringLiteral("Shorten your note to 1,200 characters."));
        QVERIFY(!shown->saveButton()->isEnabled());
        // The step buttons save before they open anything, so they are blocked along with Save.
        QVERIFY(!shown->stepButton("outline")->isEnabled());
        // Return is another way to save and must be stopped by the limit as well; the column is
        // still empty afterwards.
        QTest::keyClick(shown->goalPicker(), Qt::Key_Return);
        QCOMPARE(storedPlan(), QString());
        shown->intentField()->setPlainText(QString(1200, u'a'));
        QVERIFY(shown->saveButton()->isEnabled());
        QTest::keyClick(shown->goalPicker(), Qt::Key_Return);
        QCOMPARE(shown->result(), int(QDialog::Accepted));
        // SQLite's length counts characters, not UTF-16 units. The two agree for this plain text,
        // whereas the 600 characters used above would count as 600.
        QCOMPARE(sql("SELECT length(json_extract(revision_plan, '$.intent')) FROM project"), QStringLiteral("1200"));
    }

    // The stored goal is not one the core knows, so the whole plan is dropped, note and token
    // included. The fallback is continuity even though 100 words would start a new plan on draft,
    // so the choice by length does not apply here. Saving then replaces the unreadable text.
    void anUnreadableStoredPlanGivesWayToTheDefault() {
        writeWords(100);
        QCOMPARE(sql("UPDATE project SET revision_plan="
                     "'{\"done\":[],\"goal\":\"polish\",\"intent\":\"Keep it\",\"token\":\"abc\"}'"),
                 QString());
        auto shown = sheet();
        QCOMPARE(shown->problem(),
                 QStringLiteral("Check the revision goal and keep the note under 1,200 characters."));
        QCOMPARE(shown->plan().goal, std::string("continuity"));
        QVERIFY(shown->plan().token.empty());
        QVERIFY(shown->saveButton()->isEnabled());
        QTest::mouseClick(shown->saveButton(), Qt::LeftButton);
        QCOMPARE(shown->result(), int(QDialog::Accepted));
        QVERIFY(storedPlan().startsWith("{\"done\":[],\"goal\":\"continuity\",\"intent\":\"\",\"token\":\""));
    }

    void withoutTheBookSelectedNothingIsShown() {
        const quenbar::ProjectSummary book = *model().selectedBook();
        model().selectBook(std::nullopt);
        // The book is passed explicitly because nothing is selected any more.
        auto shown = sheet(book);
        QVERIFY(!shown->loaded());
        QVERIFY(shown->content()->isHidden());
        QVERIFY(!shown->saveButton()->isEnabled());
        // The model refuses the save by itself too, so the rule does not rest on the sheet's
        // disabled button.
        QVERIFY(!model().saveRevisionPlan({"draft", {}, "", ""}, book.id));
        QCOMPARE(storedPlan(), QString());
    }

    void theRowButtonShowsProgressAndOpensTheSheet() {
        BookView view(model(), fixture_->theme.theme, *model().selectedBook());
        view.resize(900, 600);
        view.show();
        auto* button = qobject_cast<RevisionPlanButton*>(view.screenRow()->revisionPlanButton());
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Revision plan"));

        QTest::mouseClick(button, Qt::LeftButton);
        // The click reaches the sheet by way of the model: it holds the id of the book whose plan
        // is open, and the view shows a sheet to match.
        QCOMPARE(model().revisionPlanBook(), std::optional(fixture_->bookId()));
        BookRevisionSheet* shown = view.revisionSheet();
        QVERIFY(shown && shown->isVisible());
        tick(*shown, "outline");
        tick(*shown, "draft");
        QTest::keyClick(shown, Qt::Key_Return);
        // Closing is awaited through the event loop, and the model's id must be cleared with it,
        // or the plan would still count as open.
        QTRY_VERIFY(!view.revisionSheet());
        QVERIFY(!model().revisionPlanBook());
        // The button is fetched again, so the check does not depend on the earlier one surviving
        // an update of the row.
        button = qobject_cast<RevisionPlanButton*>(view.screenRow()->revisionPlanButton());
        // Two of the goal's four steps were ticked.
        QCOMPARE(button->text(), QStringLiteral("Revision plan \u00b7 2/4"));

        // Escape drops the copy and closes the sheet.
        model().setRevisionPlanBook(fixture_->bookId());
        QVERIFY(view.revisionSheet());
        tick(*view.revisionSheet(), "bible");
        QTest::keyClick(view.revisionSheet(), Qt::Key_Escape);
        QTRY_VERIFY(!view.revisionSheet());
        QVERIFY(!model().revisionPlanBook());
        // The bible tick made before Escape is missing from the stored list.
        QVERIFY(storedPlan().startsWith("{\"done\":[\"outline\",\"draft\"],"));
    }

    // In Arabic the row's step count takes the interface's digits, as the rest of the screen does.
    void theRowButtonCountsInTheInterfaceDigits() {
        // The plan is stored before the view is built, so the button has progress to show from the
        // start.
        QVERIFY(model().saveRevisionPlan({"draft", {"outline", "draft"}, "", ""}, fixture_->bookId()));
        // A default-constructed QLocale copies the current default, so this must come before the
        // change below. The destructor puts the locale back even when a failed check returns
        // early, which keeps Arabic digits out of other cases.
        const struct Restore {
            QLocale locale;
            ~Restore() { QLocale::setDefault(locale); }
        } restore;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        BookView view(model(), fixture_->theme.theme, *model().selectedBook());
        auto* button = qobject_cast<RevisionPlanButton*>(view.screenRow()->revisionPlanButton());
        QVERIFY(button);
        // The Arabic-Indic digits for 2 and 4, the same progress that reads 2/4 in the case above.
        QTRY_COMPARE(button->next(), QStringLiteral(" \u00b7 \u0662/\u0664"));
    }
};

QTEST_MAIN(BookRevisionSheetTest)
#include "book_revision_sheet_test.moc"
