// The research canvas and the relation map through the app's bindings over the real
// shared library.

#include <gtest/gtest.h>

#include <cmath>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryCanvasTest : public LibraryFixture {};

template <class Call>
std::string refusal(Call call) {
    // Turns a refusal into one string, the number of its kind and then its message, so that both
    // are compared at once. A call that goes through gives a text that matches no expected
    // refusal.
    try {
        call();
    } catch (const CoreError& error) {
        // The number is the position in the enum, so reordering the kinds changes the expected
        // strings below.
        return std::to_string(static_cast<int>(error.kind())) + " " + error.what();
    }
    return "no failure";
}

TEST_F(LibraryCanvasTest, NodesEdgesAndMovesCrossTheInterface) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    const CanvasNode a = library->canvasAddNode(book.id, CanvasNodeType::question, 90, 80);
    const CanvasNode b = library->canvasAddNode(book.id, CanvasNodeType::research, 225, 80);
    EXPECT_EQ(a.emoji, "\u2753");
    EXPECT_TRUE(library->canvasConnect(book.id, a.id, b.id));
    // Connecting the same pair again is no error: it returns false and adds nothing, which is why
    // the board shows one edge.
    EXPECT_FALSE(library->canvasConnect(book.id, a.id, b.id));
    library->canvasUpdateNode(a.id, "Who wrote it?", "");
    library->canvasUpdatePositions({NodeMove{a.id, 32, 32}});
    const CanvasBoard board = library->canvasBoard(book.id);
    ASSERT_EQ(board.nodes.size(), 2u);
    EXPECT_EQ(board.nodes[0].label, "Who wrote it?");
    EXPECT_EQ(board.nodes[0].x, 32);
    EXPECT_EQ(board.edges.size(), 1u);

    // A coordinate that is not a number is refused.
    EXPECT_EQ(refusal([&] { library->canvasAddNode(book.id, CanvasNodeType::idea, std::nan(""), 0); }),
              "7 Choose a position on the canvas.");
    EXPECT_EQ(refusal([&] { library->canvasRemoveEdge("gone"); }), "1 That item is no longer on this canvas.");
}

TEST_F(LibraryCanvasTest, TheRelationMapOfTheBibleCharacters) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    const std::string holmes = library->bibleCreateEntry(book.id, EntryType::character).id;
    library->bibleRenameEntry(holmes, "Holmes");
    const std::string watson = library->bibleCreateEntry(book.id, EntryType::character).id;
    library->bibleRenameEntry(watson, "Watson");
    library->canvasRelationAdd(book.id, holmes, watson);
    // The position lies outside the map on both axes. It is pulled back to the nearest allowed
    // one, so 900 becomes 768 and -5 becomes 32.
    library->castMapMoveEntry(book.id, watson, 900, -5);
    RelationshipMap map = library->castMapRelations(book.id);
    ASSERT_EQ(map.edges.size(), 1u);
    library->canvasRelationKind(book.id, map.edges[0].id);
    // The map is a copy taken at the time of the call and has to be read again after a change.
    map = library->castMapRelations(book.id);
    EXPECT_EQ(map.edges[0].kind, RelationshipType::allies);
    EXPECT_EQ(map.edges[0].label, "Allies");
    EXPECT_EQ(map.nodes[1].x, 768);
    EXPECT_EQ(map.nodes[1].y, 32);
    library->castMapResetLayout(book.id);
    library->canvasUnlinkRelation(book.id, map.edges[0].id);
    map = library->castMapRelations(book.id);
    EXPECT_TRUE(map.edges.empty());
    // After the reset the position is computed again, hence the small tolerance for rounding.
    EXPECT_NEAR(map.nodes[1].y, 464.4, 1e-9);
}

}  // namespace
}  // namespace quenbar
