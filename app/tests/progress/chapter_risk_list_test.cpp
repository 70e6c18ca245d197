// The consistency report's risk box: the five riskiest chapters, read on a worker when
// the box comes into view, and again on a refresh or when it comes back into view.

#include <QLabel>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "progress/ChapterRiskList.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

class ChapterRiskListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void theFiveRiskiestChaptersAndARefresh() {
        fixture_->nameChapters({"One", "Two", "Three", "Four", "Five", "Six"});
        // Every chapter but the third has a summary; the third scores highest.
        runSql(fixture_->libraryPath(), "UPDATE chapter SET summary = 's' WHERE title <> 'Three'");
        ChapterRiskList box(fixture_->model->library(), fixture_->bookId());
        QVERIFY(!box.loading());
        QVERIFY(box.rows().empty());
        box.show();
        QVERIFY(box.loading());
        QTRY_VERIFY(!box.loading());
        QCOMPARE(box.rows().size(), size_t(6));
        const QStringList rows = box.rowTexts();
        QCOMPARE(rows.size(), 5);
        QVERIFY2(rows.front().startsWith("#3 Three"), qPrintable(rows.front()));
        QVERIFY(box.refreshButton()->isEnabled());

        runSql(fixture_->libraryPath(), "UPDATE chapter SET summary = 's'");
        box.refreshButton()->click();
        QVERIFY(!box.refreshButton()->isEnabled());
        QTRY_VERIFY(!box.loading());
        QVERIFY2(box.rowTexts().front().startsWith("#1 One"), qPrintable(box.rowTexts().front()));

        // Out of view and back: the rows are read again.
        box.hide();
        runSql(fixture_->libraryPath(), "UPDATE chapter SET summary = '' WHERE title = 'Five'");
        box.show();
        QVERIFY(box.loading());
        QTRY_VERIFY(!box.loading());
        QVERIFY2(box.rowTexts().front().startsWith("#5 Five"), qPrintable(box.rowTexts().front()));
    }

    void aMissingBookShowsTheCoresMessage() {
        ChapterRiskList box(fixture_->model->library(), "missing");
        box.show();
        QTRY_VERIFY(!box.loading());
        QVERIFY(box.rows().empty());
        QVERIFY(!box.message()->text().isEmpty());
    }
};

QTEST_MAIN(ChapterRiskListTest)
#include "chapter_risk_list_test.moc"
