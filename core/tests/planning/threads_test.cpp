// Plot threads, their chapter links and the board built from them.

#include <gtest/gtest.h>

#include "localization/localization.h"
#include "store/library.h"
#include "support/failure.h"
#include "planning/threads.h"

namespace quenbar::threads {
namespace {

// Googletest builds a new fixture object for each test, so the in-memory library below starts
// fresh and no test sees another's rows. The helpers default to book "b", which a test must create
// with make_book before it adds threads to it.
class ThreadsTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    // A book "b" with chapters c1..cN at positions 0..N-1.
    void make_book(int chapters, const std::string& book = "b") {
        // Held until the function returns, so it is released before the test goes on to the
        // planning functions, which are handed the library and not a connection.
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO project (id, title, created_at, updated_at) VALUES (?1, 'Book', 1, 1)", {book});
        // Ids count from one and positions from zero: make_book(3) writes bc1, bc2 and bc3 at
        // positions 0, 1 and 2. Anything that compares chapter numbers with stored positions has
        // to subtract one.
        for (int i = 0; i < chapters; ++i)
            store::execute(lock.connection(),
                           "INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) "
                           "VALUES (?1, ?2, ?3, ?4, 1, 1)",
                           {book + "c" + std::to_string(i + 1), book, "Chapter " + std::to_string(i + 1), i});
    }
    std::string add(const std::string& title, const std::string& book = "b") {
        // A blank title makes create_thread return nothing, and value() then throws here instead
        // of handing an empty id to later calls.
        return create_thread(*library, book, title, "", "").value().id;
    }
    void link(const std::string& thread, std::initializer_list<int> chapters, const std::string& book = "b") {
        // Chapters are given by number, counted from one. Repeats are passed on as they are, so
        // {1, 1, 2} makes three calls; the final true links, where false would unlink.
        for (int chapter : chapters) link_chapter(*library, book + "c" + std::to_string(chapter), thread, true);
    }
    int64_t number(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        // Reads the first column of the row found. Without a row value() throws, which suits COUNT
        // queries, as they yield a row even for an empty table.
        return store::read_one(lock.connection(), sql, params, [](const store::Row& row) { return row.integer(0); })
            .value();
    }
    std::string text(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        auto value = store::read_one(lock.connection(), sql, params,
                                     [](const store::Row& row) { return row.optional_text(0); });
        // The outer optional tells whether a row was found, the inner one whether its column holds
        // text. A missing row and a null column both come back as "NULL", so a test that cares has
        // to show by other means that the row exists.
        return value && *value ? **value : "NULL";
    }
    ThreadBoard board() { return thread_timeline(*library, "b"); }
    // Titles by section, "Open: A B | Resolved: | Abandoned: C".
    std::string columns() {
        // The space goes before a title and not after the colon, so an empty section ends in its
        // colon, as in "Resolved:". Titles keep the board's order, which lets one string check
        // both the column and the order of the cards.
        std::string out;
        for (const auto& section : board().sections) {
            if (!out.empty()) out += " | ";
            out += section.label + ":";
            for (const auto& card : section.threads) out += " " + card.title;
        }
        return out;
    }
};

TEST_F(ThreadsTest, HealthOfEachKind) {
    // Linked chapters are numbers counted from one. A badge of nullopt means the card shows none,
    // while a missing note is an empty string.
    struct Case {
        int chapters;
        std::vector<int> linked;
        ThreadStatus status;
        ThreadHealth health;
        std::optional<std::string> badge;
        std::string note;
    };
    // The quiet stretch is the book's length minus the last linked chapter. In ten chapters {1, 6}
    // gives 4 and is dormant, in nine it gives 3 and is active; in 25 chapters 4 is still active
    // and 5 is not. A single link in the last chapter counts as dangling, not as raised once,
    // except in a book of one chapter. A resolved or abandoned status outweighs the links
    // altogether.
    const Case cases[] = {
        {10, {}, ThreadStatus::open, ThreadHealth::untracked, std::nullopt,
         "No chapters marked yet, so nothing here is tracking it."},
        {10, {10}, ThreadStatus::open, ThreadHealth::dangling, "Never closed",
         "Still open at the end of the manuscript, last moved in chapter 10."},
        {10, {3}, ThreadStatus::open, ThreadHealth::singleBeat, "Raised once",
         "Raised in chapter 3 and never returned to."},
        {10, {1, 6}, ThreadStatus::open, ThreadHealth::dormant, "Gone quiet",
         "Nothing has moved this for 4 chapters \u2014 last seen in chapter 6."},
        {9, {1, 6}, ThreadStatus::open, ThreadHealth::active, std::nullopt, ""},
        {1, {1}, ThreadStatus::open, ThreadHealth::singleBeat, "Raised once",
         "Raised in chapter 1 and never returned to."},
        // From 21 chapters on, the quiet stretch allowed grows by one every five chapters.
        {25, {1, 21}, ThreadStatus::open, ThreadHealth::active, std::nullopt, ""},
        {25, {1, 20}, ThreadStatus::open, ThreadHealth::dormant, "Gone quiet",
         "Nothing has moved this for 5 chapters \u2014 last seen in chapter 20."},
        {10, {10}, ThreadStatus::resolved, ThreadHealth::closed, std::nullopt, ""},
        {10, {}, ThreadStatus::abandoned, ThreadHealth::closed, std::nullopt, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Traced before n is raised, so the number in a failure message is both the index of the
        // case and the number in its book id.
        SCOPED_TRACE(n);
        const std::string book = "k" + std::to_string(n++);
        make_book(c.chapters, book);
        const std::string id = create_thread(*library, book, "T", "", "").value().id;
        for (int chapter : c.linked) link_chapter(*library, book + "c" + std::to_string(chapter), id, true);
        // New threads start out open, so the status is set afterwards, once the links are in
        // place.
        set_status(*library, id, c.status);
        const auto view = thread_timeline(*library, book);
        // The subtraction maps the status values to section indexes: open is 1 and stands first,
        // followed by resolved and abandoned. Reordering either the enum or the sections breaks
        // this lookup.
        const auto& section = view.sections.at(size_t(c.status) - 1);
        // Has to stop the test on failure, because the next line indexes the first card.
        ASSERT_EQ(section.threads.size(), 1u);
        const ThreadCard& card = section.threads[0];
        EXPECT_EQ(card.health, c.health);
        EXPECT_EQ(card.badge, c.badge);
        EXPECT_EQ(card.note, c.note);
        std::vector<uint32_t> positions;
        // Cards hold positions counted from zero, although their notes speak of numbers counted
        // from one: chapters {1, 6} are expected as {0, 5}, with chapter 6 in the note.
        for (int chapter : c.linked) positions.push_back(uint32_t(chapter - 1));
        EXPECT_EQ(card.chapters, positions);
    }
}

TEST_F(ThreadsTest, Headlines) {
    struct Case {
        std::vector<std::pair<std::vector<int>, ThreadStatus>> threads;  // in a book of ten chapters
        std::string headline;
    };
    // Closed threads are left out of both the total and the groups, so a book with nothing open
    // has an empty headline. In the last case {10} is still open at the end, while {3}, raised
    // once, is counted as gone quiet together with {1, 6}, which makes 2. Threads ending in
    // chapter 8 or 9 of ten have been quiet for 2 or 1 chapters and count as moving.
    const Case cases[] = {
        {{}, ""},
        {{{{2, 9}, ThreadStatus::resolved}}, ""},
        {{{{}, ThreadStatus::open}}, "1 open thread \u00b7 1 with no chapters marked."},
        {{{{1, 6}, ThreadStatus::open}, {{}, ThreadStatus::open}, {{4, 8}, ThreadStatus::open}},
         "3 open threads \u00b7 1 gone quiet, 1 with no chapters marked."},
        {{{{4, 8}, ThreadStatus::open}, {{}, ThreadStatus::abandoned}}, "1 open thread, all moving."},
        {{{{4, 8}, ThreadStatus::open}, {{5, 9}, ThreadStatus::open}}, "2 open threads, all moving."},
        {{{{10}, ThreadStatus::open}, {{3}, ThreadStatus::open}, {{1, 6}, ThreadStatus::open}},
         "3 open threads \u00b7 1 still open at the end, 2 gone quiet."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::string book = "h" + std::to_string(n++);
        make_book(10, book);
        for (const auto& [linked, status] : c.threads) {
            // The book must be passed on, as the default "b" does not exist in this test. Threads
            // of one book may share a title.
            const std::string id = add("T", book);
            for (int chapter : linked) link_chapter(*library, book + "c" + std::to_string(chapter), id, true);
            set_status(*library, id, status);
        }
        EXPECT_EQ(thread_timeline(*library, book).headline, c.headline);
    }
}

TEST_F(ThreadsTest, BoardOfABookWithoutThreads) {
    make_book(2);
    const ThreadBoard view = board();
    EXPECT_EQ(view.headline, "");
    // The three sections are there even without threads, so each column can still take a dropped
    // card.
    ASSERT_EQ(view.sections.size(), 3u);
    const std::vector<std::tuple<ThreadStatus, std::string, std::string, Tone>> sections = {
        {ThreadStatus::open, "Open", "drop to mark open", Tone::accent},
        {ThreadStatus::resolved, "Resolved", "drop to mark resolved", Tone::success},
        {ThreadStatus::abandoned, "Abandoned", "drop to mark abandoned", Tone::muted}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [status, label, hint, tone] = sections[i];
        EXPECT_EQ(view.sections[i].status, status);
        EXPECT_EQ(view.sections[i].label, label);
        EXPECT_EQ(view.sections[i].countLabel, "(0)");
        EXPECT_EQ(view.sections[i].dropHint, hint);
        EXPECT_EQ(view.sections[i].tone, tone);
    }
    // The grid has a row per thread and is therefore empty, but the chapter numbers and ids below
    // are filled in regardless.
    EXPECT_TRUE(view.grid.empty());
    ASSERT_TRUE(view.empty);
    EXPECT_EQ(view.empty->title, "No plot threads yet");
    EXPECT_EQ(view.empty->body, "Track open questions, story arcs, and unresolved tensions");
    EXPECT_EQ(view.colors.size(), 10u);
    // The first colour of the palette is also the one a thread gets when none is given.
    EXPECT_EQ(view.colors.front(), "#6366f1");
    EXPECT_EQ(view.chapterNumbers, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(view.chapterIds, (std::vector<std::string>{"bc1", "bc2"}));
}

TEST_F(ThreadsTest, TheBoardsCountsTakeTheInterfaceDigits) {
    make_book(10);
    link(add("Quiet"), {1, 2});
    add("Unmarked");
    localization::set_language("ar");
    const ThreadBoard view = board();
    // The language is shared by the whole process, so it goes back to English before the first
    // check; a failing ASSERT would otherwise leave it Arabic for later tests. The board holds
    // finished strings and is not changed by this.
    localization::set_language("en");
    EXPECT_EQ(view.headline, "\u0662 open threads \u00b7 \u0661 gone quiet, \u0661 with no chapters marked.");
    EXPECT_EQ(view.sections[0].countLabel, "(\u0662)");
    EXPECT_EQ(view.sections[1].countLabel, "(\u0660)");
    ASSERT_EQ(view.chapterNumbers.size(), 10u);
    EXPECT_EQ(view.chapterNumbers[0], "\u0661");
    EXPECT_EQ(view.chapterNumbers[9], "\u0661\u0660");
    const ThreadCard& quiet = view.sections[0].threads.at(0);
    EXPECT_EQ(quiet.note, "Nothing has moved this for \u0668 chapters \u2014 last seen in chapter \u0662.");
}

TEST_F(ThreadsTest, GridLabelsAndStoredTexts) {
    make_book(3);
    const std::string id = add("Ghost");
    link(id, {2});
    {
        // create_thread leaves opened_at null and edit_thread has no argument for either column,
        // so the test writes them directly. The block releases the lock before the board is read.
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "UPDATE plot_thread SET opened_at='spring, the year of the flood', resolved_at='Chapter 9' "
                       "WHERE id=?1",
                       {id});
    }
    const ThreadBoard view = board();
    EXPECT_FALSE(view.empty);
    EXPECT_EQ(view.sections[0].countLabel, "(1)");
    ASSERT_EQ(view.grid.size(), 1u);
    // One cell per chapter in book order; the link to chapter 2 sets the middle one. The tooltips
    // name what a click would do, so the linked cell offers removal.
    EXPECT_EQ(view.grid[0].cells, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(view.grid[0].tooltips,
              (std::vector<std::string>{"Mark as advancing Ghost", "Remove from Ghost", "Mark as advancing Ghost"}));
    const ThreadCard& card = view.sections[0].threads.at(0);
    EXPECT_EQ(card.openedLabel, "Opened spring, the year of the flood");
    // Stored texts are shown word for word after "Opened" or "Resolved". The resolved text appears
    // even though this thread is still open: the label follows the column, not the status.
    EXPECT_EQ(card.resolvedLabel, "Resolved Chapter 9");
}

TEST_F(ThreadsTest, AddTrimsAndDefaults) {
    make_book(1);
    // The ideographic space U+3000 counts as blank too, so nothing is left of this title after
    // trimming and no thread is made.
    EXPECT_FALSE(create_thread(*library, "b", " \n\u3000", "d", "#fff"));
    EXPECT_FALSE(create_thread(*library, "gone", "  ", "", ""));  // blank: the book is never looked up
    EXPECT_EQ(number("SELECT COUNT(*) FROM plot_thread"), 0);

    const auto card = create_thread(*library, "b", "  Who sent the letter?  ", "   ", "  ");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, "Who sent the letter?");
    EXPECT_EQ(card->description, std::nullopt);
    EXPECT_EQ(card->color, "#6366f1");
    EXPECT_EQ(card->status, ThreadStatus::open);
    EXPECT_EQ(text("SELECT description FROM plot_thread WHERE id=?1", {card->id}), "NULL");
    // Reading "open" proves that the row exists, so the "NULL" answers around it stand for null
    // columns and not for a missing thread.
    EXPECT_EQ(text("SELECT status FROM plot_thread WHERE id=?1", {card->id}), "open");
    EXPECT_EQ(text("SELECT opened_at FROM plot_thread WHERE id=?1", {card->id}), "NULL");
    EXPECT_EQ(create_thread(*library, "b", "B", " a note ", " #ec4899 ")->description, "a note");
}

TEST_F(ThreadsTest, PositionsAfterDeleteAndMoves) {
    make_book(1);
    const std::string a = add("A"), b = add("B"), c = add("C");
    delete_thread(*library, b);
    // Deleting B leaves A at 0 and C at 2 without closing the gap. The new thread gets the number
    // of threads left, which is 2, and not the highest position plus one.
    const std::string d = add("D");
    // D repeats C's position; creation order keeps it after C.
    EXPECT_EQ(number("SELECT position FROM plot_thread WHERE id=?1", {d}), 2);
    EXPECT_EQ(columns(), "Open: A C D | Resolved: | Abandoned:");

    move_thread(*library, d, ThreadStatus::open, d);  // before itself: nothing changes
    EXPECT_EQ(number("SELECT position FROM plot_thread WHERE id=?1", {d}), 2);

    move_thread(*library, c, ThreadStatus::resolved, a);  // a before-id of another column: at the end
    EXPECT_EQ(columns(), "Open: A D | Resolved: C | Abandoned:");
    move_thread(*library, d, ThreadStatus::resolved, c);
    EXPECT_EQ(columns(), "Open: A | Resolved: D C | Abandoned:");
    move_thread(*library, d, ThreadStatus::resolved, std::nullopt);  // own column, no before-id: at its end
    EXPECT_EQ(columns(), "Open: A | Resolved: C D | Abandoned:");
    // An unknown before-id is no error: the card goes to the end of the target column. An unknown
    // thread to move, by contrast, is refused.
    move_thread(*library, a, ThreadStatus::abandoned, "no such thread");
    EXPECT_EQ(columns(), "Open: | Resolved: C D | Abandoned: A");
    // Moves number the whole book in one sequence, not column by column: C 0, D 1, A 2 across two
    // statuses. The inner query sorts the rows before group_concat joins them.
    EXPECT_EQ(text("SELECT group_concat(title || position || status, ' ') FROM "
                   "(SELECT * FROM plot_thread ORDER BY position)"),
              "C0resolved D1resolved A2abandoned");

    // A status change keeps the position: A (2) stands after C (0) and D (1) among the open.
    set_status(*library, a, ThreadStatus::open);
    set_status(*library, c, ThreadStatus::open);
    set_status(*library, d, ThreadStatus::open);
    // The threads were reopened in the order A, C, D, so an order by time of change would put A
    // first.
    EXPECT_EQ(columns(), "Open: C D A | Resolved: | Abandoned:");
}

TEST_F(ThreadsTest, SaveKeepsBlankTitleAndColour) {
    make_book(1);
    const std::string id = create_thread(*library, "b", "Title", "Described", "#10b981").value().id;
    edit_thread(*library, id, "  ", "Still here", " ");
    // A blank title or colour means "leave as it is", since both must have a value. The
    // description may be empty, so a blank one clears it, as the second edit shows.
    EXPECT_EQ(text("SELECT title || '|' || description || '|' || color FROM plot_thread WHERE id=?1", {id}),
              "Title|Still here|#10b981");
    edit_thread(*library, id, " New ", "  ", "#ef4444");
    // In SQL, joining text with a null gives null, so without ifnull the cleared description would
    // swallow the whole result.
    EXPECT_EQ(text("SELECT title || '|' || ifnull(description, 'NULL') || '|' || color FROM plot_thread"),
              "New|NULL|#ef4444");
}

TEST_F(ThreadsTest, LinksAreUniqueAndGoWithTheirRows) {
    make_book(3);
    const std::string a = add("A"), b = add("B");
    link(a, {1, 1, 2});
    link(b, {2});
    link_chapter(*library, "bc3", a, false);  // never linked: nothing to undo
    // Linking chapter 1 twice leaves one row, so A has two: chapters 1 and 2.
    EXPECT_EQ(number("SELECT COUNT(*) FROM chapter_thread_link WHERE thread_id=?1", {a}), 2);
    delete_thread(*library, a);
    // Both links of A went with it. The one left joins B to chapter 2, which A had shared.
    EXPECT_EQ(number("SELECT COUNT(*) FROM chapter_thread_link"), 1);
    {
        auto lock = library->lock();
        // Deleted by plain SQL without any planning function, so it is the database that removes
        // the link along with the chapter.
        store::execute(lock.connection(), "DELETE FROM chapter WHERE id='bc2'");
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM chapter_thread_link"), 0);
}

TEST_F(ThreadsTest, Refusals) {
    make_book(1);
    make_book(1, "other");
    const std::string id = add("A");
    const std::string thread_gone = "That plot thread isn't in this book anymore.";
    EXPECT_EQ(testing::failure([&] { create_thread(*library, "gone", "A", "", ""); }),
              "That book isn't in your library anymore.");
    EXPECT_EQ(testing::failure([&] { thread_timeline(*library, "gone"); }), "That book isn't in your library anymore.");
    EXPECT_EQ(testing::failure([&] { delete_thread(*library, "x"); }), thread_gone);
    EXPECT_EQ(testing::failure([&] { edit_thread(*library, "x", "a", "", ""); }), thread_gone);
    EXPECT_EQ(testing::failure([&] { set_status(*library, "x", ThreadStatus::resolved); }), thread_gone);
    EXPECT_EQ(testing::failure([&] { move_thread(*library, "x", ThreadStatus::open, std::nullopt); }), thread_gone);
    EXPECT_EQ(testing::failure([&] { link_chapter(*library, "bc1", "x", true); }), thread_gone);
    // Both the chapter and the thread exist, but in different books. Without this refusal a thread
    // could be tied to a chapter its own grid has no column for.
    EXPECT_EQ(testing::failure([&] { link_chapter(*library, "otherc1", id, true); }),
              "That chapter isn't in this book anymore.");
    // Checked after all the refusals: neither failed link may leave a row behind.
    EXPECT_EQ(number("SELECT COUNT(*) FROM chapter_thread_link"), 0);
}

}  // namespace
}  // namespace quenbar::threads
