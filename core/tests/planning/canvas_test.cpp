/*
 * Exercises two boards against a real library: the research canvas, whose nodes are rows of
 * canvas_node, and the relationship map, a JSON document stored under the name __relmap__. A
 * typical case writes through the planning calls, then reads back through load_board or
 * relation_map, or looks at the stored data directly when the exact bytes matter. Broken input is
 * put in behind the planning calls to show how readers and writers treat it. GoogleTest builds a
 * new fixture for each case, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/failure.h"
#include "support/tracker_library.h"

#include "bible/bible.h"
#include "planning/canvas.h"

namespace quenbar::canvas {
namespace {

using json = nlohmann::json;
using testing::failure;

constexpr const char* gone = "That item is no longer on this canvas.";

class CanvasTest : public ::testing::Test {
protected:
    testing::TrackerLibrary lib;
    // The references bind to members of lib, and members are initialised in declaration order, so
    // lib has to stay above them.
    store::Library& library = *lib.library;
    const std::string& book = lib.book;

    std::string entry(EntryType type, const std::string& name) {
        // The lock lasts only until this helper returns, so it is no longer held when the test
        // makes its next library call.
        auto lock = library.lock();
        return bible::insert_entry(lock.connection(), book, type, name, {});
    }
    std::string node_count() { return testing::sqlite3_cli(lib.path, "SELECT COUNT(*) FROM canvas_node"); }
};

TEST_F(CanvasTest, BoardKindsNodesAndTheEmptyState) {
    CanvasBoard board = load_board(library, book);
    ASSERT_EQ(board.types.size(), 6u);
    EXPECT_EQ(board.types[5].addTooltip, "Add question node");
    EXPECT_EQ(board.types[5].emoji, "\u2753");
    ASSERT_TRUE(board.empty);
    EXPECT_EQ(board.empty->title, "Research Canvas");

    // Canvas coordinates are kept however large they are, unlike positions on the relationship
    // map, which are clamped to its frame.
    const CanvasNode plot = add_node(library, book, CanvasNodeType::plot, 1e9, -1e9);
    board = load_board(library, book);
    EXPECT_FALSE(board.empty);
    ASSERT_EQ(board.nodes.size(), 1u);
    EXPECT_EQ(board.nodes[0], plot);
    EXPECT_EQ(plot.typeLabel, "Plot");
    EXPECT_EQ(plot.color, "#f59e0b");
    EXPECT_EQ(board.nodes[0].x, 1e9);
    EXPECT_EQ(board.nodes[0].y, -1e9);

    // The type is read without regard to case, and the colour comes from the row rather than from
    // the node's type: an idea can keep #123456.
    testing::sqlite3_cli(lib.path, "UPDATE canvas_node SET type='Idea', color='#123456'");
    board = load_board(library, book);
    EXPECT_EQ(board.nodes[0].nodeType, CanvasNodeType::idea);
    EXPECT_EQ(board.nodes[0].color, "#123456");

    // The limit counts characters, not bytes. 180 letters are short and 181 are long, yet 180
    // two-byte characters, 360 bytes in all, are still short.
    const std::string two_byte = "\xC3\xA9";
    const struct {
        std::string content;
        bool is_long;
    } cases[] = {{std::string(180, 'a'), false}, {std::string(181, 'a'), true}, {[&] {
                     std::string s;
                     for (int i = 0; i < 180; ++i) s += two_byte;
                     return s;
                 }(),
                                                                                  false}};
    for (const auto& c : cases) {
        edit_node(library, plot.id, "L", c.content);
        EXPECT_EQ(load_board(library, book).nodes[0].long_, c.is_long) << c.content.size();
    }
    EXPECT_EQ(failure([&] { add_node(library, book, CanvasNodeType::idea, std::nan(""), 0); }),
              "Choose a position on the canvas.");
    EXPECT_EQ(failure([&] { edit_node(library, "gone", "", ""); }), gone);
    EXPECT_EQ(failure([&] { load_board(library, "missing"); }), "That book isn't in your library anymore.");
}

TEST_F(CanvasTest, ConnectionsAreDirectedAndKeptOnce) {
    const auto a = add_node(library, book, CanvasNodeType::idea, 0, 0);
    const auto b = add_node(library, book, CanvasNodeType::note, 10, 10);
    // Joining a node to itself quietly gives no edge, and this is decided before the ids are
    // looked up: two equal unknown ids do not raise the "gone" failure.
    EXPECT_FALSE(connect_nodes(library, book, "nowhere", "nowhere"));
    EXPECT_FALSE(connect_nodes(library, book, a.id, a.id));
    const auto edge = connect_nodes(library, book, a.id, b.id);
    ASSERT_TRUE(edge);
    EXPECT_FALSE(edge->label);
    EXPECT_FALSE(connect_nodes(library, book, a.id, b.id));
    // Direction is part of an edge's identity, so b to a is a second edge, while repeating a to b
    // adds nothing.
    EXPECT_TRUE(connect_nodes(library, book, b.id, a.id));
    EXPECT_EQ(load_board(library, book).edges.size(), 2u);

    const std::string other = lib.other_book();
    const auto foreign = add_node(library, other, CanvasNodeType::idea, 0, 0);
    // A node of another book counts as missing even though its id exists in the library, so an
    // edge cannot cross books.
    EXPECT_EQ(failure([&] { connect_nodes(library, book, a.id, foreign.id); }), gone);
    EXPECT_EQ(load_board(library, book).edges.size(), 2u);

    // Deleting a node takes its edges in both directions with it, which is why deleting the first
    // edge by id afterwards fails.
    delete_node(library, a.id);
    EXPECT_TRUE(load_board(library, book).edges.empty());
    EXPECT_EQ(failure([&] { delete_node(library, a.id); }), gone);
    EXPECT_EQ(failure([&] { delete_edge(library, edge->id); }), gone);
}

TEST_F(CanvasTest, MovesTakeEffectAllOrNone) {
    const auto a = add_node(library, book, CanvasNodeType::idea, 1, 2);
    const auto b = add_node(library, book, CanvasNodeType::idea, 3, 4);
    // The unknown id stands between two valid moves, so a writer that applied moves as it went
    // would already have changed a. Both nodes must keep their old coordinates.
    EXPECT_EQ(failure([&] { move_node(library, {{a.id, 50, 60}, {"gone", 1, 1}, {b.id, 70, 80}}); }), gone);
    EXPECT_EQ(failure([&] {
                  move_node(library, {{a.id, 50, 60}, {b.id, std::numeric_limits<double>::infinity(), 0}});
              }),
              "Choose a position on the canvas.");
    auto board = load_board(library, book);
    EXPECT_EQ(board.nodes[0].x, 1);
    EXPECT_EQ(board.nodes[1].y, 4);
    // An empty list of moves is accepted and does nothing.
    move_node(library, {});
    move_node(library, {{a.id, -10, 2000}});
    board = load_board(library, book);
    EXPECT_EQ(board.nodes[0].x, -10);
    EXPECT_EQ(board.nodes[0].y, 2000);
}

// With the common multiply-by-31 string hash, "abc" is 97*961 + 98*31 + 99 = 96354, which leaves 4
// over ten colours. The last name matters because the lowest 32-bit value has no positive
// counterpart, so taking its absolute value could still leave a negative index.
TEST(CanvasColours, CharacterPaletteIndex) {
    EXPECT_EQ(character_color_index("abc"), 4u);
    EXPECT_EQ(character_color_index(""), 0u);
    // A hash that wraps to the lowest 32-bit value still gives a palette index.
    EXPECT_LT(character_color_index("polygenelubricants"), 10u);
}

TEST_F(CanvasTest, RelationMapLaysCharactersOnTheCircle) {
    RelationshipMap map = relation_map(library, book);
    EXPECT_EQ(map.countLabel, "0 characters \u00b7 0 connections");
    ASSERT_TRUE(map.empty);
    EXPECT_EQ(map.legend.size(), 6u);

    for (const char* name : {"Ada", "Bea", "Cy", "Dot"}) entry(EntryType::character, name);
    entry(EntryType::location, "Harbour");
    map = relation_map(library, book);
    ASSERT_EQ(map.nodes.size(), 4u);
    // The circle is centred on (400, 270) with radius 194.4. The first character is at the top,
    // 270 - 194.4 = 75.6, and the others follow clockwise in quarter turns. The location is left
    // out, and the tolerance absorbs rounding in the trigonometry.
    const double expected[4][2] = {{400, 75.6}, {594.4, 270}, {400, 464.4}, {205.6, 270}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(map.nodes[i].x, expected[i][0], 1e-9) << i;
        EXPECT_NEAR(map.nodes[i].y, expected[i][1], 1e-9) << i;
    }
    EXPECT_EQ(map.countLabel, "4 characters \u00b7 0 connections");
    EXPECT_EQ(map.width, 800);
    EXPECT_EQ(map.radius, 32);
}

TEST_F(CanvasTest, NamesAndStoredPositions) {
    const std::string eleven = entry(EntryType::character, "Abcdefghijk");
    entry(EntryType::character, "Abcdefghijkl");
    entry(EntryType::character, "\u00dfusanne");
    // The axes are read separately. The x here is a string, not a number, so it falls back to the
    // circle's 400, while the numeric y of 20.5 is used.
    lib.store_document("__relmap__", R"({"positions":{")" + eleven + R"(":{"x":"10","y":20.5}}})");
    const auto map = relation_map(library, book);
    EXPECT_EQ(map.nodes[0].shortName, "Abcdefghijk");
    // Eleven characters fit whole; the twelfth makes the name be cut to eleven plus an ellipsis.
    EXPECT_EQ(map.nodes[1].shortName, "Abcdefghijk\u2026");
    // The capital of the sharp s is two letters, so an initial can be longer than one character.
    EXPECT_EQ(map.nodes[2].initial, "SS");
    EXPECT_NEAR(map.nodes[0].x, 400, 1e-9);
    EXPECT_EQ(map.nodes[0].y, 20.5);
}

TEST_F(CanvasTest, RelationsAddAdvanceAndUnlink) {
    const std::string a = entry(EntryType::character, "Ada");
    const std::string b = entry(EntryType::character, "Bea");
    const std::string place = entry(EntryType::location, "Harbour");
    // Relating an id to itself is ignored before the ids are checked, and no document is created.
    // The failed kind change below leaves none behind either.
    add_relation(library, book, "x", "x");
    EXPECT_EQ(lib.data("__relmap__"), "");
    EXPECT_EQ(failure([&] { set_relation_kind(library, book, "none"); }), gone);
    EXPECT_EQ(lib.data("__relmap__"), "");
    EXPECT_EQ(failure([&] { add_relation(library, book, a, place); }), gone);

    add_relation(library, book, a, b);
    // Relations have no direction, unlike canvas edges, so b to a is the relation already stored.
    add_relation(library, book, b, a);
    auto map = relation_map(library, book);
    ASSERT_EQ(map.edges.size(), 1u);
    EXPECT_EQ(map.edges[0].kind, RelationshipType::neutral);
    EXPECT_EQ(map.countLabel, "2 characters \u00b7 1 connection");
    // The stored relation's keys in byte order, as the sqlite3 shell reads them back.
    EXPECT_EQ(testing::sqlite3_cli(lib.path, "SELECT group_concat(key) FROM story_bible_entry, "
                                             "json_each(json_extract(data,'$.edges[0]')) WHERE name='__relmap__'"),
              "from,id,to,type\n");

    const std::string id = map.edges[0].id;
    std::vector<RelationshipType> kinds;
    // Each call advances the kind one step through a ring of six, so six calls from neutral end on
    // neutral again.
    for (int i = 0; i < 6; ++i) {
        set_relation_kind(library, book, id);
        kinds.push_back(relation_map(library, book).edges[0].kind);
    }
    EXPECT_EQ(kinds, (std::vector<RelationshipType>{RelationshipType::allies, RelationshipType::rivals,
                                                    RelationshipType::family, RelationshipType::romantic,
                                                    RelationshipType::mentor, RelationshipType::neutral}));
    auto document = json::parse(lib.data("__relmap__"));
    // An unknown stored kind is treated as neutral, so the next step gives allies.
    document["edges"][0]["type"] = "enemies";
    // A relation whose character is missing is hidden from the map but stays in the document.
    // After the visible one is removed, the single edge left in storage is r2.
    document["edges"].push_back(json{{"id", "r2"}, {"from", a}, {"to", "deleted"}, {"type", "family"}});
    lib.replace_document("__relmap__", document.dump());
    set_relation_kind(library, book, id);
    map = relation_map(library, book);
    EXPECT_EQ(map.edges.size(), 1u);
    EXPECT_EQ(map.edges[0].kind, RelationshipType::allies);
    remove_relation(library, book, id);
    EXPECT_EQ(json::parse(lib.data("__relmap__"))["edges"].size(), 1u);

    // Removing from a book that has no map yet is not an error, but it does write a document with
    // an empty edge list.
    testing::TrackerLibrary fresh;
    remove_relation(*fresh.library, fresh.book, "any");
    EXPECT_EQ(fresh.data("__relmap__"), R"({"edges":[]})");
}

TEST_F(CanvasTest, PlacingIsClampedAndResetReturnsToTheCircle) {
    const std::string a = entry(EntryType::character, "Ada");
    const std::string b = entry(EntryType::character, "Bea");
    const std::string place = entry(EntryType::location, "Harbour");
    set_relation_position(library, book, a, 0, 1000);
    // Positions keep the whole 32-unit node inside the frame: 0 is raised to 32, and 1000 is
    // lowered to 508.
    EXPECT_EQ(json::parse(lib.data("__relmap__"))["positions"][a].dump(), R"({"x":32.0,"y":508.0})");
    EXPECT_EQ(failure([&] { set_relation_position(library, book, place, 1, 1); }), gone);
    EXPECT_EQ(failure([&] { set_relation_position(library, book, a, std::nan(""), 1); }),
              "Choose a position on the canvas.");
    add_relation(library, book, a, b);
    // Called without positions, this drops the stored ones, so Ada returns to the top of the
    // circle. The relation in the same document must survive.
    save_relation_positions(library, book);
    const auto map = relation_map(library, book);
    EXPECT_NEAR(map.nodes[0].y, 75.6, 1e-9);
    EXPECT_EQ(map.edges.size(), 1u);

    // Positions should be an object. Writing refuses the malformed document and leaves its bytes
    // alone, while viewing ignores the bad part and uses the circle.
    lib.replace_document("__relmap__", R"({"positions":[1]})");
    EXPECT_EQ(failure([&] { set_relation_position(library, book, a, 40, 40); }),
              "The saved planning data could not be read.");
    EXPECT_EQ(lib.data("__relmap__"), R"({"positions":[1]})");
    EXPECT_NEAR(relation_map(library, book).nodes[0].y, 75.6, 1e-9);
}

}  // namespace
}  // namespace quenbar::canvas
