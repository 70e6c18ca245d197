// Series of books: cards, the empty state, adding, removing, reordering, deleting and
// the series page that gathers what the books share.

#include <gtest/gtest.h>

#include "series/series.h"
#include "support/failure.h"
#include "support/series_library.h"

namespace quenbar::series {
namespace {

using testing::failure;

// Expected when a new order doesn't name each current book exactly once.
constexpr const char* order_changed = "The books in this series changed. Reload the series and try again.";
// Shared by a book already in a series, this one included, an editorial project and an id that
// doesn't exist.
constexpr const char* cannot_add = "Choose a project that isn't already in a series.";

// Keeps the card's order, so comparing the result checks positions as well as membership.
std::vector<std::string> ids(const SeriesCard& card) {
    std::vector<std::string> out;
    for (const auto& book : card.books) out.push_back(book.id);
    return out;
}

struct SeriesTest : ::testing::Test {
    testing::SeriesLibrary fixture;
    store::Library& library = *fixture.library;

    // The books take positions 1, 2, 3 in the order listed, which the order checks build on.
    std::string make(const std::string& title, const std::vector<std::string>& books) {
        const std::string id = create_series(library, title, "").id;
        for (const auto& book : books) add_book(library, id, book);
        return id;
    }
    // series_card reads through a connection instead of the library, so the lock is held here
    // until the card is built.
    SeriesCard card(const std::string& id) {
        auto lock = library.lock();
        return series_card(lock.connection(), id);
    }
};

TEST_F(SeriesTest, EmptyLibraryAndEmptySeries) {
    const SeriesTab none = list_series(library);
    EXPECT_TRUE(none.cards.empty());
    // Stops before the pointer-style reads below, which need the optional to hold a value.
    ASSERT_TRUE(none.empty);
    EXPECT_EQ(none.empty->title, "No series yet");
    EXPECT_EQ(none.empty->create, "Create your first series");

    // The title is trimmed, and a description of spaces is stored as no description.
    const std::string id = create_series(library, "  Saga\n", "   ").id;
    const SeriesTab one = list_series(library);
    EXPECT_FALSE(one.empty);
    ASSERT_EQ(one.cards.size(), 1u);
    const SeriesCard& card = one.cards[0];
    EXPECT_EQ(card.title, "Saga");
    EXPECT_EQ(card.description, std::nullopt);
    EXPECT_EQ(card.stats, (std::vector<std::string>{"0 books", "0 words"}));
    EXPECT_EQ(card.noBooks, "No books in this series yet.");
    EXPECT_EQ(card.deleteLabel, "Delete Saga");
    EXPECT_EQ(card.deleteQuestion, "Delete series \"Saga\"? Books will not be deleted.");
    // quote() prints NULL for a null and '' for empty text, so this tells the two apart.
    EXPECT_EQ(fixture.sql("SELECT quote(description) FROM series"), "NULL\n");

    const SeriesPage page = series_page(library, id);
    EXPECT_EQ(page.booksHeading, "0 books in this series");
    ASSERT_EQ(page.tabs.size(), 4u);
    EXPECT_EQ(page.tabs[0].label, "Characters (0)");
    EXPECT_EQ(page.tabs[1].label, "World (0)");
    EXPECT_EQ(page.tabs[2].label, "Timeline (0)");
    EXPECT_EQ(page.tabs[3].label, "Plot threads (0)");
    EXPECT_TRUE(page.books.empty() && page.timeline.empty() && page.threadGroups.empty());

    // The title is checked after trimming, so spaces and line breaks alone don't count as one.
    EXPECT_EQ(failure([&] { create_series(library, " \n\t", "x"); }), "Title is required");
    EXPECT_EQ(failure([&] { series_page(library, "nope"); }), "Series not found");
}

TEST_F(SeriesTest, CountsOnCardAndPage) {
    fixture.book("a", "Short");
    fixture.chapter("a", "a1", "One", 1);
    fixture.book("b", "Long");
    fixture.chapter("b", "b1", "Start", 1000);
    fixture.chapter("b", "b2", "End", 250, std::nullopt, 2);
    const std::string solo = make("Solo", {"a"});
    const std::string big = make("Big", {"b"});
    // The added time puts Big clearly ahead of Solo even if both were created at the same moment.
    // The genre becomes a third figure on the card; Solo has none and shows two.
    fixture.exec("UPDATE series SET genre='Fantasy',updated_at=updated_at+1000 WHERE id=?1", {big});

    const SeriesCard one = card(solo);
    // A count of one takes the singular, for books and words alike.
    EXPECT_EQ(one.stats, (std::vector<std::string>{"1 book", "1 word"}));
    EXPECT_EQ(one.books[0].words, "1 word");
    EXPECT_EQ(one.books[0].number, "#1");

    const SeriesTab tab = list_series(library);
    ASSERT_EQ(tab.cards.size(), 2u);
    EXPECT_EQ(tab.cards[0].id, big);  // the most recently changed first
    // The chapters add up to 1000 + 250 = 1250 words, which the card rounds to 1.3k and the page
    // below writes out as 1,250.
    EXPECT_EQ(tab.cards[0].stats, (std::vector<std::string>{"1 book", "1.3k words", "Fantasy"}));
    EXPECT_EQ(tab.cards[0].books[0].words, "1.3k words");

    const SeriesPage page = series_page(library, big);
    EXPECT_EQ(page.genreLine, "Genre: Fantasy");
    ASSERT_EQ(page.books.size(), 1u);
    EXPECT_EQ(page.books[0].detail, "1,250 words · 2 ch");
    ASSERT_EQ(page.timeline.size(), 2u);
    EXPECT_EQ(page.timeline[1].chapterId, "b2");
    // The second chapter carries act 2, which follows the book title here.
    EXPECT_EQ(page.timeline[1].detail, "Long · Act 2");
    EXPECT_EQ(page.timeline[1].words, "250 words");
}

TEST_F(SeriesTest, AddRefusesBooksThatCannotJoin) {
    fixture.book("a", "A");
    fixture.book("b", "B");
    fixture.book("ed", "Client");
    fixture.editorial("ed");
    const std::string first = make("First", {"a"});
    const std::string second = make("Second", {});
    // Each id fails for its own reason: "a" is in the first series, "ed" is editorial and
    // "missing" has no project. None may leave a trace in the table read at the end.
    for (const char* book : {"a", "ed", "missing"})
        EXPECT_EQ(failure([&] { add_book(library, second, book); }), cannot_add) << book;
    add_book(library, second, "b");
    EXPECT_EQ(failure([&] { add_book(library, second, "b"); }), cannot_add);
    // The book is already taken too, yet the unknown series is what gets reported, so the series
    // is checked first.
    EXPECT_EQ(failure([&] { add_book(library, "nope", "b"); }), "Series not found");
    // Positions start at 1 in each series, and the refused editorial project keeps both columns
    // null.
    EXPECT_EQ(fixture.sql("SELECT id||':'||quote(series_id)||':'||quote(series_order) FROM project ORDER BY id"),
              "a:'" + first + "':1\nb:'" + second + "':1\ned:NULL:NULL\n");
}

// "Beta" and "beta" are equal without case, so the id decides and 1 comes before 3. "aardvark" is
// already in the series and the editorial project can't join, so neither is offered.
TEST_F(SeriesTest, AddableBooksByTitleWithoutCaseThenId) {
    fixture.book("3", "beta");
    fixture.book("2", "Alpha");
    fixture.book("1", "Beta");
    fixture.book("4", "aardvark");
    fixture.book("ed", "Aaa client");
    fixture.editorial("ed");
    const std::string id = make("S", {"4"});
    std::vector<std::string> choices;
    // The loop below reads from inside the tab, so the tab has to live in a variable until the
    // loop ends.
    const SeriesTab tab = list_series(library);
    for (const auto& choice : tab.cards[0].canAdd) choices.push_back(choice.id);
    EXPECT_EQ(choices, (std::vector<std::string>{"2", "1", "3"}));
    EXPECT_EQ(ids(card(id)), (std::vector<std::string>{"4"}));
}

TEST_F(SeriesTest, ReorderTakesExactlyTheCurrentBooks) {
    for (const char* b : {"a", "b", "c", "x"}) fixture.book(b, b);
    const std::string id = make("S", {"a", "b", "c"});
    make("Other", {"x"});
    // Taken over all projects, so a refused order that moved the book of the other series would
    // show up too.
    const std::string before = fixture.sql("SELECT group_concat(id||series_order) FROM project ORDER BY id");
    // In turn: a book left out, a foreign book added, a duplicate in place of "c", a foreign book
    // in its place, nothing, and a duplicate on top of the full set. Two of them have the right
    // length, so counting isn't enough.
    const std::vector<std::vector<std::string>> refused = {
        {"a", "b"}, {"a", "b", "c", "x"}, {"a", "b", "b"}, {"a", "b", "x"}, {}, {"a", "b", "c", "c"}};
    for (const auto& list : refused) {
        EXPECT_EQ(failure([&] { reorder_books(library, id, list); }), order_changed) << list.size();
        // Checked after each refusal: an order is applied in full or not at all.
        EXPECT_EQ(fixture.sql("SELECT group_concat(id||series_order) FROM project ORDER BY id"), before);
    }
    EXPECT_EQ(ids(reorder_books(library, id, {"c", "a", "b"})), (std::vector<std::string>{"c", "a", "b"}));
    // The place in the list becomes the stored position, counted from 1: "c" is first, so it gets
    // 1.
    EXPECT_EQ(fixture.sql("SELECT id||'='||series_order FROM project WHERE series_id='" + id + "' ORDER BY id"),
              "a=2\nb=3\nc=1\n");
    // An unknown series has no books, so an empty list matches and the missing series is reported.
    // A list with "a" fails the comparison first and gives the other message.
    EXPECT_EQ(failure([&] { reorder_books(library, "nope", {}); }), "Series not found");
    EXPECT_EQ(failure([&] { reorder_books(library, "nope", {"a"}); }), order_changed);
}

TEST_F(SeriesTest, RemoveRenumbersAndDeleteKeepsBooks) {
    for (const char* b : {"a", "b", "c"}) {
        fixture.book(b, b);
        fixture.chapter(b, std::string(b) + "1", "Ch", 10);
    }
    const std::string id = make("S", {"a", "b", "c"});
    EXPECT_EQ(ids(remove_book(library, id, "b")), (std::vector<std::string>{"a", "c"}));
    // Removing the middle book closes the gap: "c" moves from 3 to 2, and "b" loses both series
    // and position.
    EXPECT_EQ(fixture.sql("SELECT id||'='||quote(series_order) FROM project ORDER BY id"), "a=1\nb=NULL\nc=2\n");
    // A book of no series, or of another, changes nothing.
    EXPECT_EQ(ids(remove_book(library, id, "b")), (std::vector<std::string>{"a", "c"}));

    delete_series(library, id);
    EXPECT_EQ(fixture.sql("SELECT count(*) FROM series"), "0\n");
    // Deleting a series clears both columns of its books and keeps the books and their chapters.
    EXPECT_EQ(fixture.sql("SELECT count(*) FROM project WHERE series_id IS NULL AND series_order IS NULL"), "3\n");
    EXPECT_EQ(fixture.sql("SELECT count(*) FROM chapter"), "3\n");
    // Deleting again is quietly accepted, while removing a book from the deleted series is an
    // error.
    delete_series(library, id);
    EXPECT_EQ(failure([&] { remove_book(library, id, "a"); }), "Series not found");
}

TEST_F(SeriesTest, PageGathersEntriesThreadsAndChapters) {
    fixture.book("one", "First");
    fixture.book("two", "Second");
    fixture.book("three", "Third");
    fixture.entry("one", "character", "Anna");
    // Names are matched without case or outer spaces, including the em space used in the second
    // book. The repeat within one book lists that book once, so Anna ends with three books, not
    // four.
    fixture.entry("one", "character", "ANNA ");
    fixture.entry("two", "character", "\u2003anna\n");
    fixture.entry("three", "character", "Anna");
    // The same name under another kind stays a separate entry.
    fixture.entry("two", "location", "Anna");
    fixture.entry("one", "world_rule", "Magic costs");
    fixture.entry("one", "item", "Sword");
    // This name is left out of the characters, and the item above isn't counted under World.
    fixture.entry("one", "character", "__tracker");
    fixture.entry("two", "character", "Bram");
    fixture.thread("one", "Heist", "open");
    fixture.thread("two", "Curse", "resolved", "Chapter 1", "Chapter 9");
    // A dormant thread counts in the tab label but gets no group, so the tab says 4 while the
    // groups hold 2 + 1.
    fixture.thread("two", "Feud", "dormant");
    fixture.thread("three", "Vow", "open", "Prologue");
    const std::string id = make("S", {"one", "two", "three"});

    const SeriesPage page = series_page(library, id);
    ASSERT_EQ(page.characters.size(), 2u);
    EXPECT_EQ(page.characters[0].name, "Anna");
    ASSERT_EQ(page.characters[0].books.size(), 3u);
    // The books of a shared entry follow the order of the series.
    EXPECT_EQ(page.characters[0].books[1].title, "Second");
    EXPECT_EQ(page.characters[1].name, "Bram");
    ASSERT_EQ(page.locations.size(), 1u);
    EXPECT_EQ(page.locations[0].books.size(), 1u);
    EXPECT_EQ(page.worldRules.size(), 1u);
    EXPECT_EQ(page.tabs[0].label, "Characters (2)");
    // One location and one world rule together make up this count.
    EXPECT_EQ(page.tabs[1].label, "World (2)");
    EXPECT_EQ(page.tabs[3].label, "Plot threads (4)");
    ASSERT_EQ(page.threadGroups.size(), 2u);
    EXPECT_EQ(page.threadGroups[0].heading, "Open (2)");
    // Parts without a value are dropped with their separator, so a thread with no opening chapter
    // shows just its book.
    EXPECT_EQ(page.threadGroups[0].threads[0].detail, "First");
    EXPECT_EQ(page.threadGroups[0].threads[1].detail, "Third · Opened: Prologue");
    EXPECT_EQ(page.threadGroups[1].heading, "Resolved (1)");
    EXPECT_EQ(page.threadGroups[1].threads[0].detail, "Second · Opened: Chapter 1 · Resolved: Chapter 9");
    EXPECT_EQ(page.booksHeading, "3 books in this series");
}

}  // namespace
}  // namespace quenbar::series
