/*
 * Checks the view that library_home builds for a search string: headings, counts, cards, the
 * continue card, the empty state and search. Every test gets its own in-memory library from the
 * fixture and fills it by inserting project and chapter rows directly, so word counts and ages are
 * exactly what the test chose. A rising clock supplies both ids and timestamps. Where a test
 * touches the connection itself, it takes the library lock in a narrow scope and lets it go before
 * calling library_home.
 */
#include <gtest/gtest.h>

#include "store/library.h"
#include "library/library_home.h"
#include "store/queries.h"
#include "draft/save.h"
#include "store/settings.h"

namespace quenbar::store {
namespace {

// An aggregate, so a test can write {"Only", 10} and leave the rest. An omitted genre or
// description stays nullopt, which is different from an empty string.
struct BookRow {
    std::string title;
    int64_t words = 0;
    std::optional<std::string> genre;
    std::optional<std::string> description;
};

class LibraryHomeTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");
    // Serves as both id suffix and timestamp: the first book is "b1000" with chapter "b1000c", the
    // next "b1001".
    int64_t clock = 1'000;

    // Each book is newer than the one before; returns its chapter's id.
    std::string add(const BookRow& book) {
        // Held until the function returns, so both inserts happen under one lock.
        auto lock = library->lock();
        const std::string id = "b" + std::to_string(clock);
        execute(lock.connection(),
                "INSERT INTO project (id, title, genre, description, created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?5)",
                {id, book.title, book.genre, book.description, clock});
        // SQL appends the 'c' to the project id here, and the return value below must be built the
        // same way. The word count is written directly, without any chapter text.
        execute(lock.connection(),
                "INSERT INTO chapter (id, project_id, title, position, word_count, created_at, updated_at) "
                "VALUES (?1 || 'c', ?1, 'One', 0, ?2, ?3, ?3)",
                {id, book.words, clock});
        // Without this step the next book would reuse the id and tie on age.
        ++clock;
        return id + "c";
    }
    // Keeps card order, so comparing the result checks sorting as well as membership.
    std::vector<std::string> titles(const LibraryHome& home) {
        std::vector<std::string> out;
        for (const auto& card : home.cards) out.push_back(card.book.title);
        return out;
    }
};

TEST_F(LibraryHomeTest, AnEmptyLibraryOffersTheSampleBook) {
    // The search text is deliberate: with no books at all, the empty state is shown and noMatches
    // stays unset.
    const LibraryHome home = library_home(*library, "anything");
    EXPECT_EQ(home.heading, "Your Library");
    EXPECT_EQ(home.countLine, "0 projects");
    EXPECT_EQ(home.projectsTab, "Projects (0)");
    EXPECT_EQ(home.seriesTab, "Series (0)");
    EXPECT_TRUE(home.cards.empty());
    EXPECT_FALSE(home.continueWriting);
    EXPECT_FALSE(home.noMatches);
    EXPECT_FALSE(home.showSearch);
    EXPECT_FALSE(home.showStats);
    ASSERT_TRUE(home.empty);
    EXPECT_EQ(home.empty->title, "No projects yet");
    EXPECT_EQ(home.empty->sampleButton, "Explore a sample book");
    EXPECT_EQ(home.empty->adding, "Adding samples\u2026");
    EXPECT_EQ(home.searchPlaceholder, "Search projects...");
}

TEST_F(LibraryHomeTest, ASingleBookHasNoContinueCard) {
    // The book has words, so it is the lack of a second book that withholds the continue card.
    add({"Only", 10});
    const LibraryHome home = library_home(*library, "");
    EXPECT_EQ(home.countLine, "1 project");
    EXPECT_TRUE(home.showStats);
    EXPECT_FALSE(home.continueWriting);
    EXPECT_FALSE(home.empty);
    ASSERT_EQ(home.cards.size(), 1u);
    EXPECT_EQ(home.cards[0].details, "10 words \u00B7 1 chapter");
}

TEST_F(LibraryHomeTest, TheContinueCardFollowsTheMostRecentlyEditedBook) {
    const std::string older_chapter = add({"Older", 50});
    add({"Newer", 0});
    // The newest book has no words yet, so there is nothing to continue.
    EXPECT_FALSE(library_home(*library, "").continueWriting);

    // Saving has to stamp the older book later than 1001, the newer book's time, which moves it to
    // the front and gives the newest book some words.
    library_save_text(*library, older_chapter, "A few more words today.");
    const LibraryHome home = library_home(*library, "");
    ASSERT_TRUE(home.continueWriting);
    EXPECT_EQ(home.continueWriting->bookId, "b1000");
    EXPECT_EQ(home.continueWriting->link, "Older \u2192");
    EXPECT_EQ(home.continueWriting->label, "Continue writing");
    EXPECT_EQ(home.cards.front().book.title, "Older");
}

TEST_F(LibraryHomeTest, OnlyTheStoredOneDismissesTheCard) {
    add({"First", 5});
    add({"Second", 5});
    {
        auto lock = library->lock();
        // Any value other than "1" must leave the card visible, even one that reads as true.
        set_setting(lock.connection(), "library.continue_dismissed", "true");
    }
    EXPECT_TRUE(library_home(*library, "").continueWriting);

    // Called twice to show that repeating it leaves the stored "1" in place.
    dismiss_continue_card(*library);
    dismiss_continue_card(*library);
    // The newest book now has 500 words and would earn a card, so the dismissal covers the whole
    // library and not one book.
    add({"Third", 500});
    EXPECT_FALSE(library_home(*library, "").continueWriting);
    auto lock = library->lock();
    EXPECT_EQ(get_setting(lock.connection(), "library.continue_dismissed"), "1");
}

TEST_F(LibraryHomeTest, SearchFiltersOnlyLibrariesOfMoreThanFiveBooks) {
    add({"Book 1", 1, std::nullopt, "Quiet"});
    // Brings the library to exactly five books, where the search text is still ignored and "zebra"
    // returns them all.
    for (int i = 2; i <= 5; ++i) add({"Book " + std::to_string(i), i});
    EXPECT_EQ(library_home(*library, "zebra").cards.size(), 5u);
    EXPECT_FALSE(library_home(*library, "zebra").showSearch);

    // The sixth book crosses the limit. Its accented title, genre and description each feed a case
    // below.
    add({"The \u00C9cole Murders", 0, "Mystery", "A detective in PARIS."});
    {
        auto lock = library->lock();
        execute(lock.connection(), "INSERT INTO series (id, title, created_at, updated_at) VALUES ('s', 'S', 1, 1)");
    }
    struct Case {
        std::string search;
        std::vector<std::string> titles;
    };
    // Newest first, the reverse of the order of insertion.
    const std::vector<std::string> all = {"The \u00C9cole Murders", "Book 5", "Book 4", "Book 3", "Book 2", "Book 1"};
    // The search is trimmed at both ends, compared without regard to case beyond ASCII too, and
    // matched against title, genre and description joined by spaces. So "murders myst" matches
    // across the end of the title and the start of the genre.
    for (const Case& c : std::vector<Case>{
             {"", all},
             {"   \t ", all},
             {"mystery", {"The \u00C9cole Murders"}},
             {" paris ", {"The \u00C9cole Murders"}},
             {"\u00E9COLE", {"The \u00C9cole Murders"}},
             {"murders myst", {"The \u00C9cole Murders"}},
             {"book 3", {"Book 3"}},
             // Without a genre, title and description stand two spaces apart.
             {"1  quiet", {"Book 1"}},
         }) {
        const LibraryHome home = library_home(*library, c.search);
        EXPECT_EQ(titles(home), c.titles) << "search \"" << c.search << '"';
        EXPECT_FALSE(home.noMatches) << c.search;
        EXPECT_TRUE(home.showSearch);
    }

    // The message quotes the search trimmed but in its original case.
    const LibraryHome none = library_home(*library, "  Zebra Q ");
    EXPECT_TRUE(none.cards.empty());
    EXPECT_EQ(none.noMatches, "No projects match \"Zebra Q\".");
    // Tabs and count line describe the whole library, not the matches: six books although no card
    // is left.
    EXPECT_EQ(none.projectsTab, "Projects (6)");
    EXPECT_EQ(none.countLine, "6 projects");
    EXPECT_EQ(none.seriesTab, "Series (1)");
    EXPECT_FALSE(none.empty);
}

}  // namespace
}  // namespace quenbar::store
