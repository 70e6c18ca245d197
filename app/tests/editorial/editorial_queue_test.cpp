// The findings queue over a real library: filters that reach the core as typed, ticks
// hidden by a filter neither applied nor kept, the status group that outlives the
// view, a batch refused after a new client version, one finding decided in its sheet,
// and a long queue whose rows are made as they scroll into view. Every stored decision
// is read back with sqlite3.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "editorial/EditorialDecisionSheet.h"
#include "editorial/EditorialDesk.h"
#include "editorial/EditorialQueue.h"
#include "library/LibraryModel.h"
#include "support/model_fixture.h"
#include "support/recording_presenter.h"
#include "support/themed_test.h"

namespace {

// The exact refusal text that both the model's alert and the sheet's error label are compared
// with, so a change in its wording has to be made here too.
const char* const kStale = "A new manuscript revision arrived. Refresh before reviewing.";

// Searches all descendants of root by object name. The result is null when nothing matches, so the
// names used in the tests have to agree with those the queue gives its pickers.
QComboBox* combo(QWidget* root, const char* name) { return root->findChild<QComboBox*>(QString::fromLatin1(name)); }

}  // namespace

// Each test starts from the manuscript and three findings that init() makes, drives a queue or a
// whole desk through its widgets, and then checks the outcome in the database file by way of
// sql(). Reading through a separate process keeps the check independent of what the widgets or the
// model hold in memory. Refusals are provoked by building the widget first and calling
// newVersion() afterwards, so that the widget works from an outdated header.
class EditorialQueueTest : public QObject {
    Q_OBJECT

    ModelFixture fixture_;
    std::string book_;
    // Finding ids, named after the severity each one is given in init().
    std::string major_, minor_, note_;

    LibraryModel::Library& library() { return *fixture_.model->library(); }
    QString path() const { return fixture_.path(); }
    // Runs one statement with the sqlite3 command line tool on the library file and blocks until
    // it ends. A tool that cannot start or takes longer than ten seconds yields a marker text that
    // equals no expected value. Only standard output is returned, so a statement that fails reads
    // as an empty string.
    QString sql(const QString& statement) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {path(), statement});
        if (!sqlite.waitForFinished(10000)) return QStringLiteral("(sqlite3 did not finish)");
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    // Empty when no finding has this id.
    QString status(const std::string& id) {
        return sql(QStringLiteral("SELECT status FROM editorial_finding WHERE id='%1'").arg(QString::fromStdString(id)));
    }
    // Asked anew on each call, so its revision is the one current at that moment. A queue built
    // from an earlier result does not follow later versions.
    quenbar::ReviewHeader header() { return library().editorialReviewHeader(book_); }
    // Creates a finding quoting "Some" in the first chapter, then adjusts severity and category in
    // separate steps, because the creation call takes only title, note, chapter and quote.
    std::string finding(const std::string& title, const char* category, quenbar::Severity severity) {
        const auto h = header();
        const auto detail = library().editorialFindingCreate(book_, {title, "About " + title, h.chapters[0].id, "Some"});
        // A new finding is expected to be minor already, so only other severities need a write.
        // The write carries both the header revision and the change time returned by the creation,
        // and keeps the status unreviewed so that only the severity differs.
        if (severity != quenbar::Severity::minor)
            library().editorialFindingWriteReview(
                book_, detail.id,
                {quenbar::ReviewStatus::unreviewed, severity, "", "", "", false, {quenbar::ProposedEditChange::keep{}}},
                h.revision, detail.updatedAtMs);
        // The category goes straight into the table, past the library. It has to be there before a
        // queue is built, since the category picker is filled from the findings.
        sql(QStringLiteral("UPDATE editorial_finding SET category='%1' WHERE id='%2'")
                .arg(QLatin1String(category), QString::fromStdString(detail.id)));
        return detail.id;
    }
    // Imports against the revision read at this moment, so the import itself is accepted while any
    // queue, desk or sheet built earlier is left with an outdated one. The new text still contains
    // "Some words", the passage the findings quote.
    void newVersion() {
        library().editorialVersionImport(book_, {"Version 2", {{"One", "<p>Some words again.</p>"}}}, header().revision);
    }

private slots:
    // QtTest runs this before every test function. The manuscript has to exist first, because
    // finding() takes the first chapter from its header.
    void init() {
        fixture_.open();
        quenbar::ManuscriptIntake intake;
        intake.title = "Queue";
        intake.consent = true;
        book_ = library().editorialIntakeCreate(intake, {{"One", "<p>Some words.</p>"}});
        major_ = finding("Grey or gray", "style", quenbar::Severity::major);
        minor_ = finding("Timeline slip", "timeline", quenbar::Severity::minor);
        note_ = finding("Colour spelling", "style", quenbar::Severity::note);
    }
    // QtTest also runs this after a test function that failed, so the library is closed in either
    // case.
    void cleanup() {
        fixture_.close();
    }

    void filtersReachTheCoreAsChosen() {
        std::optional<quenbar::QueueStatus> group;
        // The three callbacks report, in order, a newly chosen status group, a finding to open and
        // an applied batch. Each test fills in just the one it observes.
        EditorialQueue queue(*fixture_.model, header(), quenbar::QueueStatus{quenbar::QueueStatus::all{}},
                             {[&](const quenbar::QueueStatus& s) { group = s; }, {}, {}});
        // An unset category or severity is nullopt, while an unset assignee or search is an empty
        // string; the comparison tells the two apart.
        QCOMPARE(queue.filter(), (quenbar::QueueFilter{"", quenbar::QueueStatus{quenbar::QueueStatus::all{}}, std::nullopt,
                                                        std::nullopt, "", quenbar::QueueSort::severityFirst}));
        auto* category = combo(&queue, "queueCategory");
        QCOMPARE(category->itemText(0), QStringLiteral("All"));
        QCOMPARE(category->count(), 3);  // All, then the two categories of the findings
        const int style = category->findData(QStringLiteral("style"));
        QVERIFY(style > 0);
        category->setCurrentIndex(style);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand. The other pickers below are changed without it.
        emit category->activated(style);
        QCOMPARE(queue.filter().category, std::optional<std::string>("style"));
        // "Grey or gray" and "Colour spelling" are the two style findings; the timeline one drops
        // out.
        QCOMPARE(queue.findChild<QLabel*>(QStringLiteral("queueCount"))->text(), QStringLiteral("2 of 3 findings"));
        // The picker still offers every category of the unfiltered queue.
        QCOMPARE(category->count(), 3);
        category->setCurrentIndex(0);
        emit category->activated(0);
        QCOMPARE(queue.filter().category, std::nullopt);

        combo(&queue, "queueSeverity")->setCurrentIndex(3);  // All, Major, Minor, Note
        QCOMPARE(queue.filter().severity, std::optional(quenbar::Severity::note));
        combo(&queue, "queueSort")->setCurrentIndex(1);
        QCOMPARE(queue.filter().sort, quenbar::QueueSort::recentlyChanged);
        combo(&queue, "queueShow")->setCurrentIndex(1);
        // The status group is both handed to the callback and put in the queue's own filter, so
        // the owner can remember it after the queue is gone.
        QCOMPARE(group, std::optional(quenbar::QueueStatus{quenbar::QueueStatus::pending{}}));
        QCOMPARE(queue.filter().status, (quenbar::QueueStatus{quenbar::QueueStatus::pending{}}));
        // The filter is read right after setText(), so both fields have to take effect without
        // Enter and without a delay.
        queue.findChild<QLineEdit*>(QStringLiteral("queueAssignee"))->setText(QStringLiteral("ann"));
        queue.findChild<QLineEdit*>(QStringLiteral("queueSearch"))->setText(QStringLiteral("colour"));
        QCOMPARE(queue.filter().assigned, std::string("ann"));
        QCOMPARE(queue.filter().search, std::string("colour"));
        // The note finding matches "colour" and the severity, but it has no assignee, so "ann"
        // excludes it. The total stays at 3 because it counts the unfiltered queue.
        QCOMPARE(queue.findChild<QLabel*>(QStringLiteral("queueCount"))->text(), QStringLiteral("0 of 3 findings"));
    }

    void rowsJoinTheCoreTextsAndOpenTheirFinding() {
        std::string opened;
        EditorialQueue queue(*fixture_.model, header(), quenbar::QueueStatus{quenbar::QueueStatus::all{}},
                             {{}, [&](const std::string& id) { opened = id; }, {}});
        // Severity first: the major finding leads.
        auto* first = queue.findChild<QPushButton*>(QString::fromStdString("open:" + major_));
        QVERIFY(first);
        QVERIFY(first->text().startsWith(QStringLiteral("Grey or gray · Unreviewed · ")));
        // Two separators mean three parts: title, status and one more whose wording is left open
        // here.
        QCOMPARE(first->text().count(QStringLiteral(" · ")), 2);
        QCOMPARE(queue.findChild<QCheckBox*>(QString::fromStdString("tick:" + major_))->accessibleName(),
                 QStringLiteral("Grey or gray"));
        first->click();
        QCOMPARE(opened, major_);
    }

    void hiddenTicksAreNeitherAppliedNorKept() {
        int applied = 0;
        EditorialQueue queue(*fixture_.model, header(), quenbar::QueueStatus{quenbar::QueueStatus::all{}},
                             {{}, {}, [&] { ++applied; }});
        auto* apply = queue.findChild<QPushButton*>(QStringLiteral("queueApply"));
        QVERIFY(!apply->isEnabled());
        queue.findChild<QCheckBox*>(QString::fromStdString("tick:" + major_))->setChecked(true);
        queue.findChild<QCheckBox*>(QString::fromStdString("tick:" + minor_))->setChecked(true);
        QVERIFY(apply->isEnabled());
        // Note only: both ticks are hidden, so nothing can be applied.
        combo(&queue, "queueSeverity")->setCurrentIndex(3);
        QVERIFY(!apply->isEnabled());
        combo(&queue, "queueSeverity")->setCurrentIndex(2);  // Minor
        // The minor finding's tick outlived the Note filter and counts again now that its row is
        // shown. The major one is still hidden, so chosen() leaves it out.
        QCOMPARE(queue.chosen(), std::vector<std::string>{minor_});
        combo(&queue, "queueDecision")->setCurrentIndex(3);  // Dismissed
        apply->click();
        QCOMPARE(applied, 1);
        QCOMPARE(status(minor_), QStringLiteral("dismissed"));
        QCOMPARE(status(major_), QStringLiteral("unreviewed"));
        // The hidden tick went with the rest.
        combo(&queue, "queueSeverity")->setCurrentIndex(0);
        // With All selected the major row is visible again, so a tick kept for it would turn up in
        // chosen().
        QVERIFY(queue.chosen().empty());
        QVERIFY(!apply->isEnabled());
    }

    void aBatchAfterANewVersionChangesNothing() {
        int applied = 0;
        EditorialQueue queue(*fixture_.model, header(), quenbar::QueueStatus{quenbar::QueueStatus::all{}},
                             {{}, {}, [&] { ++applied; }});
        queue.setTicked(major_, true);
        queue.setTicked(note_, true);
        // The queue took its header before this, so the batch goes out with the older revision.
        newVersion();
        // The new version sends every finding to another pass; the refused batch leaves that.
        const QString before = sql(QStringLiteral("SELECT group_concat(status) FROM editorial_finding"));
        queue.applyDecision();
        QCOMPARE(fixture_.model->alert(), std::optional<std::string>(kStale));
        QCOMPARE(applied, 0);
        // A refused batch keeps its ticks and does not call the applied callback, so the choice is
        // still there for another try.
        QCOMPARE(queue.chosen().size(), size_t(2));
        QCOMPARE(sql(QStringLiteral("SELECT group_concat(status) FROM editorial_finding")), before);
        // Confirmed is the decision a new queue starts with, as the desk test below shows. Its
        // absence beforehand means that a batch that went through would have changed the string
        // compared above.
        QVERIFY(!before.contains(QStringLiteral("confirmed")));
    }

    void theDeskKeepsTheGroupAndStartsTheRestAfresh() {
        EditorialDesk desk(*fixture_.model);
        desk.show();
        desk.openManuscript(book_);
        desk.setSection(QStringLiteral("Findings"));
        // QTRY_VERIFY runs the event loop until the condition holds, so the queue may be built in
        // a later turn.
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        auto* queue = desk.findChild<EditorialQueue*>();
        combo(queue, "queueShow")->setCurrentIndex(1);  // Needs decision
        combo(queue, "queueSeverity")->setCurrentIndex(1);
        queue->findChild<QLineEdit*>(QStringLiteral("queueSearch"))->setText(QStringLiteral("grey"));
        queue->setTicked(major_, true);
        combo(queue, "queueDecision")->setCurrentIndex(1);  // Query
        // A QPointer becomes null when its object is destroyed. Without it the wait below could be
        // satisfied by the old queue, since findChild() cannot tell it from its replacement.
        const QPointer<EditorialQueue> applied = queue;
        queue->findChild<QPushButton*>(QStringLiteral("queueApply"))->click();
        QCOMPARE(status(major_), QStringLiteral("query"));
        QTRY_VERIFY(!applied && desk.findChild<EditorialQueue*>());
        queue = desk.findChild<EditorialQueue*>();
        // Severity, search text, ticks and decision were all changed above; the pending group is
        // the one choice that carries over.
        QCOMPARE(queue->filter(), (quenbar::QueueFilter{"", quenbar::QueueStatus{quenbar::QueueStatus::pending{}},
                                                         std::nullopt, std::nullopt, "", quenbar::QueueSort::severityFirst}));
        QCOMPARE(combo(queue, "queueDecision")->currentText(), QStringLiteral("Confirmed"));
        QVERIFY(queue->chosen().empty());

        // Another section and back: still the chosen group.
        desk.setSection(QStringLiteral("Style sheet"));
        // The old queue has to be gone before the section is chosen again, or the next wait could
        // find it instead of a new one.
        QTRY_VERIFY(!desk.findChild<EditorialQueue*>());
        desk.setSection(QStringLiteral("Findings"));
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        QCOMPARE(combo(desk.findChild<EditorialQueue*>(), "queueShow")->currentText(), QStringLiteral("Needs decision"));
    }

    void aFindingIsDecidedInItsSheet() {
        EditorialDesk desk(*fixture_.model);
        desk.show();
        desk.openManuscript(book_);
        desk.setSection(QStringLiteral("Findings"));
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        desk.findChild<EditorialQueue*>()->findChild<QPushButton*>(QString::fromStdString("open:" + note_))->click();
        auto* sheet = desk.findChild<EditorialDecisionSheet*>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        // A version that arrived since the desk was read refuses the decision in the sheet.
        newVersion();
        sheet->findChild<QLineEdit*>()->setText(QStringLiteral("Ben"));  // the assignee, the sheet's first line field
        sheet->saveReview();
        QCOMPARE(sheet->errorLabel()->text(), QString::fromUtf8(kStale));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sql(QStringLiteral("SELECT assignee FROM editorial_finding WHERE id='%1'").arg(QString::fromStdString(note_))),
                 QString());
        // The sheet may be deleted some time after it closes, and the later findChild() must not
        // return this one.
        sheet->close();
        QTRY_VERIFY(!desk.findChild<EditorialDecisionSheet*>());

        // Rebuilt on the new version, the same decision lands.
        const QPointer<EditorialQueue> stale = desk.findChild<EditorialQueue*>();
        // Findings is already the open section; choosing it again is expected to replace the
        // queue. The null pointer proves the old queue is gone before the new one is used.
        desk.setSection(QStringLiteral("Findings"));
        QTRY_VERIFY(!stale && desk.findChild<EditorialQueue*>());
        desk.findChild<EditorialQueue*>()->findChild<QPushButton*>(QString::fromStdString("open:" + note_))->click();
        sheet = desk.findChild<EditorialDecisionSheet*>();
        QVERIFY(sheet);
        sheet->findChild<QLineEdit*>()->setText(QStringLiteral("Ann"));
        sheet->saveReview();
        QVERIFY2(!sheet->isVisible(), qPrintable(sheet->errorLabel()->text()));
        // The new version had moved the finding to recheck. Only the assignee was edited in the
        // sheet, so the status is saved as it stood.
        QCOMPARE(sql(QStringLiteral("SELECT status || '|' || assignee FROM editorial_finding WHERE id='%1'")
                         .arg(QString::fromStdString(note_))),
                 QStringLiteral("recheck|Ann"));
    }

    void aLongQueueMakesOnlyTheRowsInView() {
        const auto h = header();
        // Together with the three findings from init() the queue holds 403 rows.
        for (int i = 0; i < 400; ++i)
            library().editorialFindingCreate(book_, {"Finding " + std::to_string(i), "About it", h.chapters[0].id, "Some"});
        EditorialDesk desk(*fixture_.model);
        desk.resize(1000, 720);
        desk.show();
        // The number of rows made depends on the visible height, so the window needs its fixed
        // size and has to be on screen before anything is counted.
        QVERIFY(QTest::qWaitForWindowExposed(&desk));
        desk.openManuscript(book_);
        desk.setSection(QStringLiteral("Findings"));
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        auto* queue = desk.findChild<EditorialQueue*>();
        QScrollArea* area = nullptr;
        // The queue lies inside the desk's scrolling page, so the area wanted is the one whose
        // content widget is an ancestor of the queue.
        for (auto* candidate : desk.findChildren<QScrollArea*>())
            if (candidate->widget() && candidate->widget()->isAncestorOf(queue)) area = candidate;
        QVERIFY(area);
        // Tick boxes are counted as a measure of the rows that currently exist.
        const auto ticks = [&] { return queue->findChildren<QCheckBox*>().size(); };
        QTRY_VERIFY(ticks() > 0);
        QVERIFY2(ticks() < 100, qPrintable(QString::number(ticks())));
        // The list keeps its full length, so the page scrolls to its last row.
        QScrollBar* bar = area->verticalScrollBar();
        // At ten pixels a row or more, 400 rows need over 4000 pixels of scroll range. The fewer
        // than 100 rows that exist could not be counted on to give that, so the list must reserve
        // height for the others.
        QTRY_VERIFY2(bar->maximum() > 400 * 10, qPrintable(QString::number(bar->maximum())));
        auto* top = queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + major_));
        QVERIFY(top);
        top->setChecked(true);

        // The core is asked with the queue's own filter, so the id of the last row is known before
        // that row has a widget.
        const std::string last = library().editorialFindingViewQueue(book_, queue->filter()).rows.back().findingId;
        QVERIFY(!queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + last)));
        bar->setValue(bar->maximum());
        QTRY_VERIFY(queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + last)));
        // The row scrolled away no longer exists, so the pointer in top must not be used from here
        // on. The box is looked up by name again further down.
        QVERIFY(!queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + major_)));
        QVERIFY(ticks() < 100);
        auto* bottom = queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + last));
        QVERIFY(bottom->isVisible());
        bottom->setChecked(true);
        // A tick on a row scrolled away still counts.
        QCOMPARE(queue->chosen().size(), size_t(2));
        bar->setValue(0);
        QTRY_VERIFY(queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + major_)));
        // This is a newly made check box, so its state has to come from the queue's record of
        // ticks and not from the earlier widget.
        QVERIFY(queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + major_))->isChecked());
        QVERIFY(!queue->findChild<QCheckBox*>(QString::fromStdString("tick:" + last)));

        combo(queue, "queueDecision")->setCurrentIndex(3);  // Dismissed
        queue->findChild<QPushButton*>(QStringLiteral("queueApply"))->click();
        QCOMPARE(status(major_), QStringLiteral("dismissed"));
        QCOMPARE(status(last), QStringLiteral("dismissed"));
        // Exactly the two ticked findings changed, although one of them had no row on screen when
        // the batch was applied.
        QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM editorial_finding WHERE status='dismissed'")), QStringLiteral("2"));
    }

    void aFindingGoneInTheMeantimeOpensNothing() {
        EditorialDesk desk(*fixture_.model);
        desk.show();
        desk.openManuscript(book_);
        desk.setSection(QStringLiteral("Findings"));
        QTRY_VERIFY(desk.findChild<EditorialQueue*>());
        // The row is removed from the table while the desk still shows it, so the click below asks
        // for an id that no longer exists.
        sql(QStringLiteral("DELETE FROM editorial_finding WHERE id='%1'").arg(QString::fromStdString(minor_)));
        desk.findChild<EditorialQueue*>()->findChild<QPushButton*>(QString::fromStdString("open:" + minor_))->click();
        QVERIFY(!desk.findChild<EditorialDecisionSheet*>());
        // The click ends quietly: neither a sheet nor an alert.
        QVERIFY(!fixture_.model->alert());
    }
};

// The Q_OBJECT class is declared in this source file, so the generated .moc has to be included
// after it.
QTEST_MAIN(EditorialQueueTest)
#include "editorial_queue_test.moc"
