// The research canvas and the relationship map over a real library: where new nodes
// go, connect mode, drags that stop at the edges, the named accessibility moves, the
// surface's size and its cap, the map's kind button, and a map that cannot be read.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "planning/CanvasNodeButton.h"
#include "planning/CanvasSurface.h"
#include "planning/PlanningCanvas.h"
#include "support/planning_fixture.h"
#include "support/sql_shell.h"

namespace {

// Returns the first button with exactly this text that is not hidden inside the parent, or null.
// Tests rely on the null too, to show that a button is not offered.
StyledButton* button(QWidget* parent, const QString& text) {
    for (auto* found : parent->findChildren<StyledButton*>())
        if (found->text() == text && found->isVisibleTo(parent)) return found;
    return nullptr;
}

// A press, one move by the offset and a release, as the pointer would send them.
void drag(QWidget* node, QPoint offset) {
    // Starts at the node's centre. The local and global points move by the same offset, so a
    // handler sees the same distance whichever of the two it reads.
    const QPoint local = node->rect().center();
    const QPoint global = node->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(node, &press);
    // For a move, Qt reports no button as the cause but the left one as still held; a handler that
    // checks the held buttons would otherwise not take this for a drag.
    QMouseEvent move(QEvent::MouseMove, local + offset, global + offset, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(node, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + offset, global + offset, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent returns after the event was handled, so a caller can check the result straight
    // away.
    QApplication::sendEvent(node, &release);
}

// Press and release at one point with no move between them, so that the node can tell it from a
// drag.
void click(QWidget* node) {
    const QPoint local = node->rect().center();
    const QPoint global = node->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(node, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(node, &release);
}

}  // namespace

// Acts on the canvas through its widgets and then reads the outcome back from the library, so the
// checks cover what was stored and not just what is drawn. Each test opens its page as a local
// over the fixture made in init(), and the page is destroyed before cleanup() drops that fixture.
class PlanningCanvasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlanningFixture> fixture_;

    const std::string& book() const { return fixture_->bookId(); }
    // Reads the library on each call, so a check after an action sees the new state. A copy kept
    // from before, like nodes in the connect test, does not follow later changes.
    quenbar::CanvasBoard board() const { return fixture_->library().canvasBoard(book()); }
    // Null when the page shows some other content, which is why the tests verify the result before
    // using it.
    PlanningCanvas* canvas(const std::unique_ptr<PlanningView>& page) const {
        return qobject_cast<PlanningCanvas*>(page->content());
    }
    // The create call is given only the type, so the name has to follow in a second call. The id
    // is what the map uses for its node.
    std::string character(const std::string& name) const {
        auto& library = fixture_->library();
        const std::string id = library.bibleCreateEntry(book(), quenbar::EntryType::character).id;
        library.bibleRenameEntry(id, name);
        return id;
    }

private slots:
    void init() { fixture_ = std::make_unique<PlanningFixture>(); }
    void cleanup() { fixture_.reset(); }

    // An empty expected text stands for an invalid colour.
    void hexColours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("slate") << "#64748b" << "#64748b";
        // The digits are read as one number and padded on the left: abc becomes 000abc, not aabbcc
        // as in CSS.
        QTest::newRow("no short form") << "#abc" << "#000abc";
        // The first character is dropped without a look at what it is, so 4748b remains and is
        // padded to 04748b.
        QTest::newRow("without its hash") << "64748b" << "#04748b";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("hash alone") << "#" << "";
        QTest::newRow("beyond f") << "#64748g" << "";
        // A run of digits that is too long gives no colour, rather than one made from a part of
        // it.
        QTest::newRow("overflow") << "#ffffffffffffffffff" << "";
    }
    void hexColours() {
        QFETCH(QString, text);
        const QColor color = PlanningCanvas::hexColor(text.toStdString());
        // QColor::name() returns "#000000" for an invalid colour, so without this case a refused
        // text would look like black.
        QTEST(color.isValid() ? color.name() : QString(), "shown");
    }

    void newNodesFollowTheGridAndConnectModeEnds() {
        auto page = fixture_->page("outline:canvas");
        auto* view = canvas(page);
        QVERIFY(view);
        // An empty board keeps its surface hidden until there is a node to draw.
        QVERIFY(!view->surface()->isVisibleTo(view));
        QCOMPARE(view->addMenu()->menu()->actions().size(), qsizetype(6));
        // Triggers the six kinds in turn; the position of each new node follows from how many
        // there are already.
        for (int i = 0; i < 6; ++i) view->addMenu()->menu()->actions()[i]->trigger();
        const auto nodes = board().nodes;
        QCOMPARE(nodes.size(), size_t(6));
        QCOMPARE(QPointF(nodes[0].x, nodes[0].y), QPointF(90, 80));
        // The fifth node is still in the first row: 90 + 4 * 135 = 630. The sixth starts the next
        // row, back at x 90 and 70 lower, at y 150.
        QCOMPARE(QPointF(nodes[4].x, nodes[4].y), QPointF(630, 80));
        QCOMPARE(QPointF(nodes[5].x, nodes[5].y), QPointF(90, 150));
        QCOMPARE(view->scrollArea()->height(), 410);

        auto* a = view->surface()->node(nodes[0].id);
        auto* b = view->surface()->node(nodes[1].id);
        // The first click makes the node the source and shows the hint. A second click on the same
        // node ends connect mode without an edge, while a click on another node adds the edge and
        // ends it.
        click(a);
        QCOMPARE(view->source(), std::optional<std::string>(nodes[0].id));
        QVERIFY(view->hint()->isVisibleTo(view));
        click(a);
        QVERIFY(!view->source());
        QVERIFY(board().edges.empty());
        click(a);
        click(view->surface()->node(nodes[1].id));
        QVERIFY(!view->source());
        QCOMPARE(board().edges.size(), size_t(1));
        // The same pair in the other direction counts as a connection of its own, so the board now
        // has two. The nodes are looked up by id once more, so the clicks don't depend on the
        // earlier buttons still being there.
        click(view->surface()->node(nodes[1].id));
        click(view->surface()->node(nodes[0].id));
        QCOMPARE(board().edges.size(), size_t(2));
        QVERIFY(button(view, "Remove connection"));
        (void)b;

        // A moves list naming one node that is gone keeps none of its moves.
        QVERIFY_THROWS_EXCEPTION(quenbar::CoreError, fixture_->library().canvasUpdatePositions(
                                                         {{nodes[0].id, 500, 500}, {"gone", 1, 1}}));
        // The move of the first node to 500 was valid in itself, yet x is still 90.
        QCOMPARE(board().nodes[0].x, 90.0);
    }

    void dragsStopAtTheEdgesAndAccessibilityMoves() {
        auto& library = fixture_->library();
        // Stored at x 10, nearer to the edge than a drag may leave it.
        const auto node = library.canvasAddNode(book(), quenbar::CanvasNodeType::note, 10, 300);
        auto page = fixture_->page("outline:canvas");
        auto* view = canvas(page);
        drag(view->surface()->node(node.id), QPoint(-5000, -5000));
        // The drag is cut to 32 on both axes, which here puts x further right than the 10 it
        // started from.
        QCOMPARE(QPointF(board().nodes[0].x, board().nodes[0].y), QPointF(32, 32));
        QVERIFY(fixture_->presenter->alerts.empty());

        // Puts the node back for the next step. This goes straight to the library, so the page has
        // to reload before its widgets show it.
        library.canvasUpdatePositions({{node.id, 10, 300}});
        page->reload();
        auto* accessible = QAccessible::queryAccessibleInterface(view->surface()->node(node.id));
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->actionInterface()->actionNames(),
                 (QStringList{"Connect", "Move right", "Move left", "Move up", "Move down"}));
        accessible->actionInterface()->doAction("Move left");
        // One step is 20, so 10 becomes -10. The named moves don't stop at 32 as the drag does.
        QCOMPARE(board().nodes[0].x, -10.0);

        drag(view->surface()->node(node.id), QPoint(2010, 0));
        // The drag starts from -10 and ends at 2000, and the surface grows to leave 80 beyond the
        // node.
        QCOMPARE(view->surface()->width(), 2080);
        library.canvasUpdatePositions({{node.id, 1e9, -50}});
        page->reload();
        // A stored position far outside can't make the surface grow past its cap.
        QCOMPARE(view->surface()->width(), int(CanvasSurface::largest));
        const QRect drawn = view->surface()->node(node.id)->geometry();
        // The node is drawn with its centre held at the edge of the surface, so it can still be
        // reached.
        QCOMPARE(drawn.center().x(), int(CanvasSurface::largest) - 1);
        QVERIFY(drawn.center().y() <= 1);
        // Holding the node inside concerns the drawing alone; the stored position is not rewritten
        // by opening the page.
        QCOMPARE(board().nodes[0].x, 1e9);
    }

    void theMapPlacesCyclesAndResets() {
        auto& library = fixture_->library();
        const std::string ada = character("Ada");
        const std::string bea = character("Bea");
        library.canvasRelationAdd(book(), ada, bea);
        auto page = fixture_->page("characters:relationships");
        auto* view = canvas(page);
        QVERIFY(view && view->relationships());
        QVERIFY(page->findChild<QLabel*>() != nullptr);

        drag(view->surface()->node(ada), QPoint(-1000, 5000));
        auto map = library.castMapRelations(book());
        // The map has limits of its own for a drag: 32 on the left and 508 at the bottom.
        QCOMPARE(QPointF(map.nodes[0].x, map.nodes[0].y), QPointF(32, 508));

        for (int i = 0; i < 6; ++i) {
            // A click changes the kind and with it the text on the button, so the label is read
            // again on each pass. With an old label button() would find nothing and return null.
            const QString kind = QString::fromStdString(library.castMapRelations(book()).edges[0].label);
            button(view, kind)->click();
        }
        QCOMPARE(library.castMapRelations(book()).edges[0].kind, quenbar::RelationshipType::neutral);
        button(view, "Reset layout")->click();
        // The position is a fraction that has no exact binary form, hence the small tolerance.
        QVERIFY(std::abs(library.castMapRelations(book()).nodes[0].y - 75.6) < 1e-9);
    }

    void anUnreadableMapShowsTheResearchCanvasWithTheMapsActions() {
        character("Ada");
        const std::string idea = fixture_->library().canvasAddNode(book(), quenbar::CanvasNodeType::idea, 90, 80).id;
        fixture_->library().castMapResetLayout(book());
        // An UPDATE changes nothing unless the row exists, so the map must have been stored by
        // now. Only the map's data is broken; the research canvas can still be read.
        runSql(fixture_->libraryPath(), "UPDATE story_bible_entry SET data='not json' WHERE name='__relmap__'");
        auto page = fixture_->page("characters:relationships");
        auto* view = canvas(page);
        // The view still counts as the map, although what it draws below is the research canvas.
        QVERIFY(view && view->relationships());
        QVERIFY(view->page()->isVisibleTo(view));
        // The canvas's menu and its node's editor; the map's reset is not offered.
        QVERIFY(view->addMenu()->isVisibleTo(view));
        const auto editors = view->findChildren<DisclosureGroup*>();
        // One editor for the one canvas node; the character "Ada" gets none here.
        QCOMPARE(editors.size(), 1);
        QVERIFY(editors[0]->isVisibleTo(view));
        QVERIFY(!button(view, "Reset layout"));
        QStringList titles;
        for (auto* label : view->findChildren<QLabel*>()) titles << label->text();
        QVERIFY(titles.contains("Research Canvas"));
        QVERIFY(!titles.contains("Relationship Map"));
        QCOMPARE(view->nodes().size(), size_t(1));
        QCOMPARE(view->nodes()[0].id, idea);

        // A move still goes to the map, which knows no such character; the node stays put.
        view->stepNode(idea, 20, 0);
        // The failed move is reported through the model's alert, and x stays at 90 where a step of
        // 20 would have made it 110.
        QVERIFY(fixture_->model->alert().has_value());
        QCOMPARE(board().nodes[0].x, 90.0);

        // Without the book neither reads, and nothing shows.
        runSql(fixture_->libraryPath(), "DELETE FROM project");
        view->reload();
        QVERIFY(!view->page()->isVisibleTo(view));
    }
};

QTEST_MAIN(PlanningCanvasTest)
#include "planning_canvas_test.moc"
