// The tool report screen over the sample book: every local analysis draws its
// report, an input change runs the analysis again and only the newest result shows,
// a speed preset drops a typed speed, a card and a column choose what they show, and
// a count table copies its text.

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <memory>

#include "analysis/ColumnChart.h"
#include "analysis/ManuscriptReports.h"
#include "analysis/ReportBlockView.h"
#include "planning/CountTableView.h"
#include "support/planning_fixture.h"

namespace {

// Each id is a screen name for open(). A tool added here is also checked by
// everyToolDrawsItsReport().
const std::vector<std::string> tools{
    "analysis:readability", "analysis:difficulty", "analysis:sentences", "analysis:prose-rhythm",
    "analysis:vocabulary", "analysis:vocab-complexity", "analysis:reading-time", "analysis:words",
    "analysis:repetition", "analysis:passive", "analysis:show-tell", "analysis:sensory",
    "analysis:narrative-distance", "analysis:rhetorical", "analysis:dialogue-tags", "analysis:pacing",
    "analysis:dialogue", "analysis:opening-lines", "analysis:lines", "analysis:para-length",
    "analysis:sentence-starters", "analysis:filler-words", "analysis:velocity", "publishing:word-cloud",
    "analysis:adverb-scanner"};

// New blocks are shown by the layout a moment later; only a hidden one is out.
QAbstractButton* buttonStarting(QWidget* root, const QString& start) {
    // Tests isHidden() and not isVisible(), because a new child that its layout has not shown yet
    // is not visible although nobody hid it.
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (!button->isHidden() && button->text().startsWith(start)) return button;
    return nullptr;
}

template <typename T>
const T& first(const quenbar::ToolReport& report) {
    // Gives the first block of the wanted type, in report order. The reference points into the
    // report passed in, so it must not be used after a new run has replaced that report.
    for (const auto& block : report.blocks)
        if (const auto* found = std::get_if<T>(&block.value)) return *found;
    throw std::runtime_error("no such block");
}

}  // namespace

class ManuscriptReportsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;
    // Owns the page, and with it the reports widget that open() returns. Opening another screen
    // replaces the page, so a pointer from an earlier open() must not be used afterwards.
    std::unique_ptr<PlanningView> host_;

    ManuscriptReports* open(const std::string& screen) {
        host_ = fixture_->page(screen);
        // Null when the screen's content is of another class, which is why callers check the
        // pointer before anything else.
        auto* reports = qobject_cast<ManuscriptReports*>(host_->content());
        // Waits only while there is neither a report nor an error. If the outcome has already
        // arrived, no further signal need come and the wait would last its full 30 seconds.
        if (reports && !reports->report() && !reports->error()) {
            QSignalSpy shown(reports, &ManuscriptReports::shown);
            shown.wait(30000);
        }
        return reports;
    }
    // Lets every started run end and its outcome, stale or not, reach the event loop.
    static void settle() {
        // The workers must end first, because only then have they all posted their outcomes. The
        // event passes then deliver these, and the second pass takes up what the first one posted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The outcome may be shown before the change returns.
    static bool rerun(ManuscriptReports* reports, const std::function<void()>& change) {
        // The spy exists before the change so that a signal sent during the change is counted.
        // wait() alone looks only for later signals and would miss it, hence the check for an
        // already filled spy.
        QSignalSpy shown(reports, &ManuscriptReports::shown);
        change();
        return !shown.isEmpty() || shown.wait(30000);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<PlanningFixture>();
        // The sample goes straight into the library, so the model has to reload its books before
        // this one can be selected.
        const auto sample = fixture_->library().sampleBook();
        fixture_->model->reloadBooks();
        fixture_->model->selectBook(sample.book.id);
        QCoreApplication::processEvents();
    }
    void cleanup() {
        // The order matters: the page goes before the model it shows, and runs still on the thread
        // pool finish before the fixture they draw on is destroyed.
        host_.reset();
        settle();
        fixture_.reset();
    }

    void everyToolDrawsItsReport() {
        for (const auto& tool : tools) {
            ManuscriptReports* reports = open(tool);
            QVERIFY2(reports, tool.c_str());
            QVERIFY2(reports->report(), tool.c_str());
            QVERIFY2(!reports->error(), tool.c_str());
            const auto blocks = reports->findChildren<ReportBlockView*>();
            // One view per block, so a block kind that draws nothing shows up here. The casts give
            // QCOMPARE the same type on both sides.
            QCOMPARE(qsizetype(blocks.size()), qsizetype(reports->report()->blocks.size()));
            QVERIFY(!blocks.isEmpty());
            if (const auto& title = reports->report()->title)
                QCOMPARE(reports->findChild<QLabel*>("reportTitle")->text(), QString::fromStdString(*title));
            QVERIFY2(!reports->findChild<QLabel*>("reportEmpty"), tool.c_str());
        }
    }

    void onlyTheNewestRunShows() {
        ManuscriptReports* reports = open("analysis:words");
        QVERIFY(reports && reports->report());
        QSignalSpy shown(reports, &ManuscriptReports::shown);
        reports->storeInput("search", "th");
        reports->storeInput("search", "the");
        reports->storeInput("search", "the");  // an unchanged value starts nothing
        // Opening the screen counts as run 1, "th" as 2 and "the" as 3; the repeated "the" adds
        // none.
        QCOMPARE(reports->runs(), 3);
        settle();
        // Two runs were started after the spy was made, but only one is shown: the outcome for
        // "th" is dropped as stale.
        QCOMPARE(shown.count(), 1);
        const auto& field = first<quenbar::ReportBlock::field>(*reports->report());
        QCOMPARE(field.value, std::string("the"));
        // The rows must belong to the same search as the field, so a report mixed from two runs
        // fails here.
        for (const auto& row : first<quenbar::ReportBlock::bars>(*reports->report()).rows)
            QVERIFY(row.label.find("the") != std::string::npos);

        // The box's state is stored as text, with "1" for checked, next to the other inputs.
        QVERIFY(rerun(reports, [&] { reports->findChild<QCheckBox*>()->click(); }));
        QCOMPARE(reports->inputs().at("overused"), std::string("1"));
    }

    void presetSpeedDropsTheTypedOne() {
        ManuscriptReports* reports = open("analysis:reading-time");
        QVERIFY(reports && reports->report());
        QVERIFY(rerun(reports, [&] { reports->storeInput("custom", "300"); }));
        QVERIFY(reports->inputs().contains("custom"));
        // While a typed speed is in force, no preset may look chosen.
        for (auto* button : reports->findChildren<QAbstractButton*>())
            if (!button->isHidden()) QVERIFY(!button->isChecked());
        QAbstractButton* slow = buttonStarting(reports, "Slow (150 wpm)");
        QVERIFY(slow);
        QVERIFY(rerun(reports, [&] { slow->click(); }));
        // The typed value is removed and not just outranked, so it cannot come back on a later
        // run.
        QVERIFY(!reports->inputs().contains("custom"));
        QCOMPARE(reports->inputs().at("wpm"), std::string("150"));
        // The button is looked up afresh, since the new report may have replaced the one that was
        // clicked.
        QVERIFY(buttonStarting(reports, "Slow (150 wpm)")->isChecked());
        QVERIFY(reports->findChild<QLabel*>()->parent());
    }

    void aCardRunsWithItsValue() {
        ManuscriptReports* reports = open("analysis:rhetorical");
        QVERIFY(reports && reports->report());
        // Only the beginning of the label is matched, so the test does not depend on what follows
        // the separator.
        QAbstractButton* metaphors = buttonStarting(reports, "Metaphors · ");
        QVERIFY(metaphors);
        QVERIFY(rerun(reports, [&] { metaphors->click(); }));
        QCOMPARE(reports->inputs().at("device"), std::string("metaphors"));
        const auto& columns = first<quenbar::ReportBlock::columns>(*reports->report());
        QCOMPARE(columns.title, std::string("Metaphors per chapter"));
    }

    void aPressedColumnShowsItsDetail() {
        ManuscriptReports* reports = open("analysis:narrative-distance");
        QVERIFY(reports && reports->report());
        // The label exists only once a column has been chosen, so its presence after the click
        // proves the click took effect.
        QVERIFY(!reports->findChild<QLabel*>("chosenColumn"));
        auto* chart = reports->findChild<ColumnChart*>();
        QVERIFY(chart);
        // Presses the second column, so a chart that simply fell back to the first would be
        // noticed.
        QTest::mouseClick(chart, Qt::LeftButton, {}, chart->columnRect(1).center());
        QCoreApplication::processEvents();
        const auto& columns = first<quenbar::ReportBlock::columns>(*reports->report()).columns;
        QCOMPARE(reports->columnKey(), columns.at(1).key);
        auto* chosen = reports->findChild<QLabel*>("chosenColumn");
        QVERIFY(chosen);
        QCOMPARE(chosen->text(), QString::fromStdString(columns.at(1).tooltip));
        // The count includes the chosen label itself, so at least three more labels stand beside
        // it.
        QVERIFY(chosen->parentWidget()->findChildren<QLabel*>().size() > 3);  // the detail's figures follow
    }

    // Screen readers meet each painted column as a button of its own that chooses it.
    void eachColumnIsAnAccessibleElement() {
        ManuscriptReports* reports = open("analysis:narrative-distance");
        QVERIFY(reports && reports->report());
        auto* chart = reports->findChild<ColumnChart*>();
        QVERIFY(chart);
        const auto& columns = first<quenbar::ReportBlock::columns>(*reports->report()).columns;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(element);
        // The painted columns are not widgets, so these children come from the chart's own
        // accessible interface.
        QCOMPARE(element->childCount(), int(columns.size()));
        for (int i = 0; i < element->childCount(); ++i) {
            QAccessibleInterface* column = element->child(i);
            QCOMPARE(column->role(), QAccessible::Button);
            QCOMPARE(column->text(QAccessible::Name), QString::fromStdString(columns[i].tooltip));
            QCOMPARE(column->text(QAccessible::Value), QString::fromStdString(columns[i].value));
            // Parent and index must lead back to where the child came from, because assistive
            // tools walk the tree both ways.
            QCOMPARE(column->parent(), element);
            QCOMPARE(element->indexOfChild(column), i);
        }
        const int last = element->childCount() - 1;
        // With a single column the hit test below could not tell the last from the first.
        QVERIFY(last >= 1);
        // Both rect() and childAt() use screen coordinates, so the centre can be passed on without
        // mapping.
        QCOMPARE(element->childAt(element->child(last)->rect().center().x(), element->child(last)->rect().center().y()),
                 element->child(last));
        // The accessible press has to end in the same state as a mouse click: the column's key
        // stored in the reports screen.
        element->child(last)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(reports->columnKey(), columns.at(last).key);
    }

    void aTableCopiesItsText() {
        ManuscriptReports* reports = open("publishing:word-cloud");
        QVERIFY(reports && reports->report());
        auto* table = reports->findChild<CountTableView*>();
        QVERIFY(table && table->table());
        table->copyTable();
        // The clipboard is compared with the table's own text, so the test holds whatever words
        // the sample book contains.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(table->table()->text));
    }
};

QTEST_MAIN(ManuscriptReportsTest)
#include "manuscript_reports_test.moc"
