// The outline tools chosen by exact screen id: a built tool opens under its
// header and is offered on the outline grid; any other id has no tool.

#include <QtTest>

#include "controls/ButtonStyles.h"
#include "planning/ChapterMatrixTool.h"
#include "planning/PlanningTools.h"
#include "workspace/ToolGridView.h"
#include "planning/ToolHeaderBar.h"
#include "planning/ToolTileView.h"
#include "support/planning_fixture.h"

// Checks that a tool is found by its exact screen id and that the outline grid leads to the
// chapter matrix. The first test is a table of ids given straight to PlanningTools, without a
// page. The second clicks a tile, checks the screen the model changed to, and then opens the page
// for that screen to look at its content and header.
class PlanningToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    void onlyExactIdsOfBuiltToolsHaveATool_data() {
        QTest::addColumn<QString>("screenId");
        QTest::addColumn<bool>("served");
        QTest::newRow("matrix") << "outline:matrix" << true;
        QTest::newRow("other case") << "Outline:Matrix" << false;
        QTest::newRow("trailing space") << "outline:matrix " << false;
        // A well-formed outline id is not enough: without a tool behind it, the lookup comes back
        // empty.
        QTest::newRow("tool not built") << "outline:red-herrings" << false;
        QTest::newRow("board is no tool") << "outline:board" << false;
    }
    void onlyExactIdsOfBuiltToolsHaveATool() {
        QFETCH(QString, screenId);
        // Only whether there is a result counts here; the tool itself is not used.
        QTEST(bool(PlanningTools::toolFor(screenId.toStdString())), "served");
    }

    void theMatrixOpensFromTheGridUnderItsHeader() {
        auto home = fixture_->page("outline:home");
        auto* grid = qobject_cast<ToolGridView*>(home->content());
        // Tiles go by the part of the id behind the colon, so "matrix" stands for
        // "outline:matrix".
        QVERIFY(grid && grid->tile("matrix"));
        grid->tile("matrix")->openButton()->click();
        QCOMPARE(fixture_->model->screenId(), std::string("outline:matrix"));

        // The click is checked on the model alone, so the page for the new screen is opened
        // separately.
        auto page = fixture_->page("outline:matrix");
        QVERIFY(qobject_cast<ChapterMatrixTool*>(page->content()));
        auto* header = page->findChild<ToolHeaderBar*>();
        QVERIFY(header && header->isVisible());
        QCOMPARE(header->backButton()->text(), QStringLiteral("Outline"));
    }
};

QTEST_MAIN(PlanningToolsTest)
#include "planning_tools_test.moc"
