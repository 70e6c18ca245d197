/*
 * Runs the outline card operations against an in-memory SQLite library and checks what they leave
 * behind. The fixture seeds the book "b" with four chapters and a second book with one. Each test
 * calls the add, edit, move, delete or view functions on the library itself, then reads the tables
 * back with plain SQL or through the listing functions. Cards and chapters are checked together,
 * because linking a card and moving a linked card also affect the chapter side. The last test
 * needs no library: it hands plain id lists to the chapter reordering.
 */
#include <gtest/gtest.h>

#include "localization/localization.h"
#include "planning/outline.h"
#include "planning/outline_board.h"
#include "store/library.h"

namespace quenbar::outline {
namespace {

// A book "b" with chapters A, B, C, D (ids "A" to "D") and no cards yet.
class OutlineBoardTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    void SetUp() override {
        run("INSERT INTO project (id, title, created_at, updated_at) VALUES ('b', 'B', 1, 1)");
        run("INSERT INTO project (id, title, created_at, updated_at) VALUES ('other', 'O', 1, 1)");
        int position = 0;
        // Positions run from 0 for A to 3 for D; the move test depends on these four slots.
        for (const char* id : {"A", "B", "C", "D"})
            run("INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) "
                "VALUES (?1, 'b', ?2, ?3, 1, 1)",
                {id, std::string("Chapter ") + id, position++});
        // X belongs to the other book, so linking it from "b" must fail and it must not show up
        // among the link choices of "b".
        run("INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) "
            "VALUES ('X', 'other', 'Elsewhere', 0, 1, 1)");
    }
    // The lock lasts for one statement and is released on return, before a test calls the next
    // operation on the library.
    void run(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }
    // Joins the first column of the rows with commas. Callers cast numbers to TEXT in the SQL
    // because the rows are read with store::text_column.
    std::string query(const std::string& sql) {
        auto lock = library->lock();
        std::string out;
        for (const auto& value : store::collect_rows(lock.connection(), sql, {}, store::text_column))
            out += (out.empty() ? "" : ",") + value;
        return out;
    }
    std::vector<OutlineCard> cards() {
        auto lock = library->lock();
        return list_cards(lock.connection(), "b");
    }
    // Appends a new card and links it in a second step; the returned card is the state after the
    // edit, with its chapterId set.
    OutlineCard linked(const std::string& chapter) {
        const auto card = add_card(*library, "b");
        return edit_card(*library, card.id, CardEdit{CardEdit::chapter{chapter}});
    }
    // A call that returns normally is recorded as a failure. Only CoreError is caught, so another
    // exception type reaches GoogleTest and fails the test there.
    void expect_not_found(const std::function<void()>& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "no error, expected " << message;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
            EXPECT_EQ(error.what(), message);
        }
    }
};

TEST_F(OutlineBoardTest, AddsNumberByCountAndAppendAfterTheHighestPosition) {
    EXPECT_EQ(add_card(*library, "b").title, "Scene 1");
    const auto second = add_card(*library, "b");
    EXPECT_EQ(second.position, 1u);
    delete_card(*library, cards()[0].id);
    // One card is left, so the number repeats; the position leaves the gap.
    const auto third = add_card(*library, "b");
    // One remaining card plus one gives "Scene 2", while the highest position 1 plus one gives 2.
    // The next add then gets 3.
    EXPECT_EQ(third.title, "Scene 2");
    EXPECT_EQ(third.position, 2u);
    EXPECT_EQ(add_card(*library, "b").position, 3u);
    EXPECT_EQ(query("SELECT CAST(position AS TEXT) FROM outline_card ORDER BY position"), "1,2,3");
}

TEST_F(OutlineBoardTest, FieldEditsStoreWhatTheirCaseSays) {
    const auto card = add_card(*library, "b");
    struct Case {
        CardEdit edit;
        const char* column;
        const char* stored;  // "NULL" for none
    };
    // The rows run in order on the same card, so the blank title finds "Arrival" from the row
    // before it and leaves it there. Blank text in the other fields clears them to NULL. A summary
    // keeps its outer spaces, while the other texts are trimmed, including the wide and no-break
    // spaces around London. Tags are trimmed, then empty and repeated ones drop out: "a ", "a",
    // "", "b" becomes a and b.
    const std::vector<Case> cases{
        {CardEdit{CardEdit::title{"  Arrival  "}}, "title", "Arrival"},
        {CardEdit{CardEdit::title{" \t "}}, "title", "Arrival"},
        {CardEdit{CardEdit::summary{"  He comes.  "}}, "summary", "  He comes.  "},
        {CardEdit{CardEdit::summary{"   "}}, "summary", "NULL"},
        {CardEdit{CardEdit::pov{" Watson "}}, "pov_character", "Watson"},
        {CardEdit{CardEdit::pov{"  "}}, "pov_character", "NULL"},
        {CardEdit{CardEdit::location{"\u3000London\u00A0"}}, "location", "London"},
        {CardEdit{CardEdit::tags{{"a ", "a", "", "b"}}}, "tags", "[\"a\",\"b\"]"},
        {CardEdit{CardEdit::tags{{" ", ""}}}, "tags", "[]"},
        {CardEdit{CardEdit::storyDate{" Day 2 "}}, "story_date", "Day 2"},
        {CardEdit{CardEdit::storyDate{""}}, "story_date", "NULL"},
        {CardEdit{CardEdit::chapter{"C"}}, "chapter_id", "C"},
        {CardEdit{CardEdit::chapter{std::nullopt}}, "chapter_id", "NULL"},
    };
    for (const auto& c : cases) {
        edit_card(*library, card.id, c.edit);
        // COALESCE turns a database NULL into the word NULL, which keeps a cleared field distinct
        // from one that holds an empty string.
        EXPECT_EQ(query(std::string("SELECT COALESCE(") + c.column + ",'NULL') FROM outline_card"), c.stored)
            << c.column;
    }
    // Editing fields leaves the book's time at the seeded 1; a move, tested below, changes it.
    EXPECT_EQ(query("SELECT CAST(updated_at AS TEXT) FROM project WHERE id='b'"), "1");
}

TEST_F(OutlineBoardTest, LinkingMovesTheChapterAndRefusesAnotherBooksChapter) {
    const auto first = linked("A");
    // Linking a second card to A takes the chapter away from the first, so one chapter never ends
    // up on two cards.
    const auto second = linked("A");
    EXPECT_EQ(second.chapterId, "A");
    EXPECT_FALSE(cards()[0].chapterId);
    expect_not_found([&] { edit_card(*library, first.id, CardEdit{CardEdit::chapter{"X"}}); },
                     "That chapter isn't in this book anymore.");
    EXPECT_FALSE(cards()[0].chapterId);
}

TEST_F(OutlineBoardTest, AMoveRenumbersCardsAndTheLinkedChaptersFollow) {
    // Chapters A, B, C, D; cards of A, C and D; the card of D goes first.
    linked("A");
    const auto gap = add_card(*library, "b");
    linked("C");
    const auto d = linked("D");
    delete_card(*library, gap.id);
    // The deleted card leaves positions 0, 2 and 3, so the move also has to close a gap.
    move_card(*library, d.id, 0);
    EXPECT_EQ(query("SELECT CAST(position AS TEXT) FROM outline_card ORDER BY position"), "0,1,2");
    EXPECT_EQ(query("SELECT chapter_id FROM outline_card ORDER BY position"), "D,A,C");
    // The linked chapters stood in slots 0, 2 and 3, and these are refilled in card order with D,
    // A and C. B has no card and keeps slot 1.
    EXPECT_EQ(query("SELECT id FROM chapter WHERE project_id='b' ORDER BY position"), "D,B,A,C");
    EXPECT_EQ(query("SELECT CAST(position AS TEXT) FROM chapter WHERE project_id='b' ORDER BY position"), "0,1,2,3");
    EXPECT_NE(query("SELECT CAST(updated_at AS TEXT) FROM project WHERE id='b'"), "1");
}

TEST_F(OutlineBoardTest, MovePositionsPastTheEndPutTheCardLast) {
    for (int i = 0; i < 3; ++i) add_card(*library, "b");
    const auto first = cards()[0];
    for (uint32_t position : {2u, 3u, 4000000000u}) {
        // Back to the front first, so that each target position starts from the same order.
        move_card(*library, first.id, 0);
        move_card(*library, first.id, position);
        EXPECT_EQ(cards().back().id, first.id) << position;
    }
    // Onto its own place: still a full renumbering.
    run("UPDATE outline_card SET position = position * 10");
    // The positions are 0, 10 and 20 and the card is already last, so only a rewrite of the whole
    // list gives 0, 1, 2.
    move_card(*library, first.id, 2);
    EXPECT_EQ(query("SELECT CAST(position AS TEXT) FROM outline_card ORDER BY position"), "0,1,2");
}

TEST_F(OutlineBoardTest, MissingCardsAndBooksFailWithTheirTexts) {
    expect_not_found([&] { add_card(*library, "nobody"); }, "That book isn't in your library anymore.");
    expect_not_found([&] { delete_card(*library, "gone"); }, "That scene isn't in the outline anymore.");
    expect_not_found([&] { edit_card(*library, "gone", CardEdit{CardEdit::title{"T"}}); },
                     "That scene isn't in the outline anymore.");
    expect_not_found([&] { move_card(*library, "gone", 0); }, "That scene isn't in the outline anymore.");
}

TEST_F(OutlineBoardTest, TheBoardLabelsScenesByPlaceAndOffersTheBooksChapters) {
    // Viewing an unknown book gives an empty board, whereas adding a card to one fails.
    const auto board_of_none = outline_view(*library, "nobody");
    EXPECT_TRUE(board_of_none.cards.empty() && board_of_none.linkChoices.empty());

    linked("B");
    const auto orphan = add_card(*library, "b");
    run("UPDATE outline_card SET position = 7 WHERE id = ?1", {orphan.id});
    EXPECT_EQ(outline_view(*library, "b").summary, "2 scenes · Drag to reorder · Click any field to edit");
    localization::set_language("ar");
    const auto arabic = outline_view(*library, "b");
    // The language is shared state outside the library, so it goes back to English before the
    // checks; a throw in them can't leave Arabic on for later tests.
    localization::set_language("en");
    EXPECT_EQ(arabic.summary, "\u0662 scenes · Drag to reorder · Click any field to edit");
    EXPECT_EQ(arabic.cards.at(1).sceneLabel, "Scene \u0662");
    delete_card(*library, cards()[0].id);
    const auto board = outline_view(*library, "b");
    EXPECT_EQ(board.summary, "1 scene · Drag to reorder · Click any field to edit");
    ASSERT_EQ(board.cards.size(), 1u);
    // The label counts places in the list: the card left over is the first one, although its
    // stored position is 7.
    EXPECT_EQ(board.cards[0].sceneLabel, "Scene 1");
    EXPECT_EQ(board.cards[0].card.position, 7u);
    EXPECT_FALSE(board.cards[0].chapterTitle);
    EXPECT_EQ(board.linkChoices.size(), 4u);
    EXPECT_EQ(board.linkChoices[1], (LinkChoice{.chapterId = "B", .title = "Chapter B"}));
    EXPECT_EQ(linked("C").chapterId, "C");
    EXPECT_EQ(outline_view(*library, "b").cards[1].chapterTitle, "Chapter C");
}

TEST(OutlineChapterOrder, LinkedChaptersTakeTheirSlotsInCardOrder) {
    struct Case {
        std::vector<std::string> chapters, linked, expected;
    };
    // In the first case D, A and C fill the slots 0, 2 and 3 around B. With no linked chapter the
    // order stays, and with all of them linked the card order replaces it.
    const std::vector<Case> cases{
        {{"A", "B", "C", "D"}, {"D", "A", "C"}, {"D", "B", "A", "C"}},
        {{"A", "B", "C"}, {}, {"A", "B", "C"}},
        {{"A", "B", "C"}, {"C", "B", "A"}, {"C", "B", "A"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(chapter_order_after_move(c.chapters, c.linked), c.expected);
}

}  // namespace
}  // namespace quenbar::outline
