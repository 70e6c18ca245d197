/*
 * Checks how books are created, edited, listed and deleted, and how a book is turned into the card
 * shown in the library. The fixture tests work on a fresh in-memory library: they go through a
 * library call, then compare the returned value with the stored row, which the helpers read by
 * plain SQL. The card and genre tests need no database and pass in hand-made values. Failing calls
 * are checked twice, once for the error and once for the rows being unchanged.
 */
#include <gtest/gtest.h>

#include <functional>

#include "localization/localization.h"
#include "library/project.h"
#include "library/books.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::store {
namespace {

class BooksTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");

    // Wraps the query as a scalar subquery and casts the result, so numbers and text compare the
    // same way. A NULL column and a query without rows both come back as "NULL", so use it where
    // that difference does not matter.
    std::string text(const std::string& sql, const std::vector<Param>& params = {}) {
        auto lock = library->lock();
        auto value = read_one(lock.connection(), "SELECT CAST((" + sql + ") AS TEXT)", params,
                              [](const Row& r) { return r.optional_text(0); });
        return value && *value ? **value : "NULL";
    }
    // Dereferences the result directly, so the query must return a row. COUNT(*) does so even when
    // nothing matches.
    int64_t integer(const std::string& sql, const std::vector<Param>& params = {}) {
        auto lock = library->lock();
        return *read_one(lock.connection(), sql, params, [](const Row& r) { return r.integer(0); });
    }
    void run(const std::string& sql, const std::vector<Param>& params = {}) {
        auto lock = library->lock();
        execute(lock.connection(), sql, params);
    }
    // Every row of the tables a book delete touches, in a fixed order.
    std::string rows() {
        // The ORDER BY covers the whole union, not just its last part, so two snapshots of the
        // same rows give the same string.
        return text(
            "SELECT group_concat(r, '|') FROM ("
            "SELECT 'p:' || id || ':' || title AS r FROM project UNION ALL "
            "SELECT 'c:' || id || ':' || project_id || ':' || position FROM chapter UNION ALL "
            "SELECT 's:' || key || '=' || value FROM app_setting ORDER BY 1)");
    }
    // Only CoreError is turned into a value; an exception of another type passes through and fails
    // the test.
    static CoreError failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const CoreError& error) {
            return error;
        }
        return CoreError::storage("no failure");
    }
};

TEST_F(BooksTest, CreateFromTheFormTrimsTheEndsAndSetsATarget) {
    // A blank title becomes the default one, and the language tag is brought to its usual letter
    // case: "EN-us" is stored as "en-US".
    const auto book = create_book(*library, {.title = "   ", .manuscriptLanguage = "EN-us"});
    EXPECT_EQ(book.title, "Untitled book");
    EXPECT_EQ(book.chapterCount, 1u);
    EXPECT_EQ(book.wordCount, 0u);
    EXPECT_EQ(book.targetWordCount, 80000u);
    EXPECT_EQ(book.manuscriptLanguage, "en-US");
    EXPECT_EQ(text("SELECT title FROM chapter WHERE project_id = ?1", {book.id}), "Chapter 1");
    // Naming a real language counts as confirming it, so a time is stored. The "und" book below
    // leaves the column NULL.
    EXPECT_NE(text("SELECT language_confirmed_at FROM project WHERE id = ?1", {book.id}), "NULL");

    // The form trims the ends but keeps the two inner spaces, while creating from a bare title
    // collapses them.
    const auto inner = create_book(*library, {.title = " A  b ", .manuscriptLanguage = "und"});
    EXPECT_EQ(inner.title, "A  b");
    EXPECT_EQ(integer("SELECT language_confirmed_at IS NULL FROM project WHERE id = ?1", {inner.id}), 1);

    EXPECT_EQ(failure([&] { create_book(*library, {.title = "X", .manuscriptLanguage = "not a tag!"}); }),
              CoreError::refused("Invalid language tag"));
    // Still the two books made above: the bad tag was refused without leaving a row behind.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM project"), 2);
}

TEST_F(BooksTest, CreateFromATitleCollapsesWhiteSpaceAndLeavesTheLanguageOpen) {
    // Runs of spaces and tabs shrink to one space. This way of creating a book sets no word
    // target, unlike the form with its 80000.
    const auto book = create_project(*library, "  Two \t  words  ");
    EXPECT_EQ(book.title, "Two words");
    EXPECT_EQ(book.targetWordCount, std::nullopt);
    EXPECT_EQ(book.manuscriptLanguage, "und");
    EXPECT_EQ(create_project(*library, " \n ").title, "Untitled book");
}

TEST_F(BooksTest, RenameAndLanguageOfABookThatIsGoneAreNotFound) {
    const auto book = create_project(*library, "Old");
    rename_project(*library, book.id, "  New   title ");
    EXPECT_EQ(project_card(*library, book.id).title, "New title");
    const CoreError gone = CoreError::not_found(book_gone);
    // The title and the languages passed here are acceptable, so the absent book is the one reason
    // left for the error.
    EXPECT_EQ(failure([&] { rename_project(*library, "missing", "X"); }), gone);
    EXPECT_EQ(failure([&] { set_book_language(*library, "missing", "en"); }), gone);
    EXPECT_EQ(failure([&] { update_book_settings(*library, "missing", {.manuscriptLanguage = "en"}); }), gone);
    EXPECT_EQ(failure([&] { book_settings_form(*library, "missing"); }), gone);
}

TEST_F(BooksTest, SetLanguageStoresTheTrimmedTextUnchecked) {
    const auto book = create_book(*library, {.title = "B", .manuscriptLanguage = "en"});
    // A blank language turns into "und" and also clears the confirmation time that creating the
    // book with "en" had set.
    auto changed = set_book_language(*library, book.id, "   ");
    EXPECT_EQ(changed.manuscriptLanguage, "und");
    EXPECT_EQ(text("SELECT language_confirmed_at FROM project WHERE id = ?1", {book.id}), "NULL");
    // This call trims the text but does not validate it, so a string the form would refuse is
    // stored and counts as confirmed.
    changed = set_book_language(*library, book.id, "  no tag at all ");
    EXPECT_EQ(changed.manuscriptLanguage, "no tag at all");
    EXPECT_NE(text("SELECT language_confirmed_at FROM project WHERE id = ?1", {book.id}), "NULL");
}

TEST_F(BooksTest, SavingTheSettingsForm) {
    const auto book = create_book(*library, {.title = "Kept", .manuscriptLanguage = "en"});
    // Plants a description and very old times, so that clearing the one and renewing the others
    // can be seen below.
    run("UPDATE project SET description = 'old', language_confirmed_at = 1, updated_at = 1 WHERE id = ?1", {book.id});
    const auto saved = update_book_settings(*library, book.id,
                                            {.title = "  ",
                                             .description = " ",
                                             .genres = {" Fantasy ", "", "Romance"},
                                             .targetWordCount = 0,
                                             .manuscriptLanguage = "en"});
    // Blank fields do not all mean the same: a blank title keeps the old one, while a blank
    // description and a target of 0 clear theirs. Genres are trimmed, blanks dropped and the rest
    // joined with a comma and a space.
    EXPECT_EQ(saved.title, "Kept");
    EXPECT_EQ(saved.description, std::nullopt);
    EXPECT_EQ(saved.genre, "Fantasy, Romance");
    EXPECT_EQ(saved.targetWordCount, std::nullopt);
    EXPECT_GT(saved.updatedAtMs, 1);
    // The language was "en" before and after, yet its confirmation time is renewed, and it equals
    // the update time of the same save.
    EXPECT_EQ(text("SELECT language_confirmed_at FROM project WHERE id = ?1", {book.id}),
              std::to_string(saved.updatedAtMs));

    // SQLite integers are signed 64-bit, so a larger target is capped at INT64_MAX instead of
    // wrapping to a negative number.
    const auto huge = update_book_settings(*library, book.id, {.targetWordCount = UINT64_MAX, .manuscriptLanguage = ""});
    EXPECT_EQ(huge.targetWordCount, uint64_t(INT64_MAX));
    EXPECT_EQ(huge.manuscriptLanguage, "und");
    EXPECT_EQ(text("SELECT language_confirmed_at FROM project WHERE id = ?1", {book.id}), "NULL");

    EXPECT_EQ(failure([&] { update_book_settings(*library, book.id, {.title = "X", .manuscriptLanguage = "!"}); }),
              CoreError::refused("Invalid language tag"));
    // The title "X" came with a bad tag, and neither was saved: a refused form changes nothing. It
    // also shows that the save above, which gave no title, kept the old one.
    EXPECT_EQ(project_card(*library, book.id).title, "Kept");
}

TEST_F(BooksTest, TheSettingsFormSplitsTheStoredGenres) {
    const auto book = create_book(*library, {.title = "Say \"when\"", .manuscriptLanguage = "tlh"});
    // The stored list has a blank entry and a trailing comma. Splitting trims the parts and drops
    // the empty ones, which leaves two genres.
    run("UPDATE project SET genre = 'Fantasy, ,Romance,' WHERE id = ?1", {book.id});
    const auto form = book_settings_form(*library, book.id);
    EXPECT_EQ(form.settings.genres, (std::vector<std::string>{"Fantasy", "Romance"}));
    // The book has no description; the form gets an empty string to edit rather than a missing
    // value.
    EXPECT_EQ(form.settings.description, "");
    // The title goes into the prompt as it is, so its own quotes stand unescaped inside the outer
    // pair.
    EXPECT_EQ(form.deletePrompt, "Type \"Say \"when\"\" to confirm");
    ASSERT_EQ(form.genrePresets.size(), 12u);
    EXPECT_EQ(form.genrePresets.front(), "Fantasy");
    EXPECT_EQ(form.genrePresets.back(), "Other");
    ASSERT_FALSE(form.languages.empty());
    EXPECT_EQ(form.languages.front(), (LanguageChoice{"und", "Detect / decide later"}));
    // The last choice carries the book's own code, so the saved language can be found in the list.
    EXPECT_EQ(form.languages.back().code, "tlh");
}

TEST_F(BooksTest, DeletingABookRemovesExactlyItsSettings) {
    const auto book = create_book(*library, {.title = "Gone", .manuscriptLanguage = "en"});
    const auto other = create_book(*library, {.title = "Stays", .manuscriptLanguage = "en"});
    // These keys all end with a colon and the book's id, which is what marks a setting as the
    // book's own. The prefix does not matter and may even be empty.
    for (const std::string key : {"stage:", "open_chapter:", "chapters_folded:", "ai.report.summary:", ":"})
        run("INSERT INTO app_setting (key, value) VALUES (?1, 'x')", {key + book.id});
    // Near misses that must survive: another book's id, no id, the id without a colon before it,
    // the id with a letter after it, and the id in the middle of a key.
    for (const std::string& key : std::vector<std::string>{"stage:" + other.id, "ui.theme", "x" + book.id, "stage:" + book.id + "z",
                                  "stage:" + book.id + ":" + other.id})
        run("INSERT INTO app_setting (key, value) VALUES (?1, 'x')", {key});

    delete_project(*library, book.id);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM project WHERE id = ?1", {book.id}), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter WHERE project_id = ?1", {book.id}), 0);
    // The expected text follows key order, so it needs the first book's id to sort before the
    // second's. Between the two keys that start alike, ':' sorts before 'z'.
    EXPECT_EQ(text("SELECT group_concat(key, ' ') FROM (SELECT key FROM app_setting ORDER BY key)"),
              "stage:" + book.id + ":" + other.id + " stage:" + book.id + "z stage:" + other.id + " ui.theme x" +
                  book.id);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter WHERE project_id = ?1", {other.id}), 1);

    // An id without a book still clears the keys that end with it.
    run("INSERT INTO app_setting (key, value) VALUES ('stage:nobody', 'plan')");
    delete_project(*library, "nobody");
    EXPECT_EQ(integer("SELECT COUNT(*) FROM app_setting WHERE key = 'stage:nobody'"), 0);
}

TEST_F(BooksTest, AFaultInTheMiddleOfADeleteLeavesEveryRow) {
    const auto book = create_book(*library, {.title = "Held", .manuscriptLanguage = "en"});
    // The trigger below fires per deleted row, so there must be a setting of this book to delete
    // or the fault would not happen.
    run("INSERT INTO app_setting (key, value) VALUES (?1, 'plan')", {"stage:" + book.id});
    // The book's row goes first; the settings delete after it fails.
    run("CREATE TRIGGER fault BEFORE DELETE ON app_setting BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // Taken after the trigger is in place and just before the delete, so any difference later
    // comes from the delete alone.
    const std::string before = rows();

    EXPECT_EQ(failure([&] { delete_project(*library, book.id); }).kind(), CoreError::Kind::Storage);
    // The book's row is back as well, so both deletes belong to one transaction that was rolled
    // back.
    EXPECT_EQ(rows(), before);

    // The same call succeeds once the trigger is gone, which also shows that the failed attempt
    // left no transaction open.
    run("DROP TRIGGER fault");
    delete_project(*library, book.id);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM project"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM app_setting"), 0);
}

TEST_F(BooksTest, ProjectCardsListTheLibraryNewestFirst) {
    const auto first = create_project(*library, "First");
    const auto second = create_project(*library, "Second");
    // Makes the book created last the one edited longest ago. If the list went by creation, it
    // would come first; it goes by update time, so it comes second.
    run("UPDATE project SET updated_at = 5 WHERE id = ?1", {second.id});
    const auto cards = project_cards(*library);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].id, first.id);
    EXPECT_EQ(cards[1].id, second.id);
}

// Builds a summary with a fixed id and time, so a card's tile and date do not vary between runs.
ProjectSummary summary(std::string title, uint64_t words, uint32_t chapters, std::optional<std::string> genre = {}) {
    return ProjectSummary{.id = "0190a1b2-0000-7000-8000-000000000000",
                          .title = std::move(title),
                          .chapterCount = chapters,
                          .wordCount = words,
                          .updatedAtMs = 1772884800000,  // 2026-03-07 12:00 UTC
                          .genre = std::move(genre)};
}

TEST(BookCardTest, InitialsOfTitles) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"9 lives", "9"}, {"\u00BFQu\u00E9?", "Q"}, {"!!! ...", "?"}, {"", "?"}, {"\u00DFtraight", "SS"},
        {"  \u00E9t\u00E9", "\u00C9"}};
    for (const auto& [title, initial] : cases) EXPECT_EQ(book_card(summary(title, 0, 0)).initial, initial) << title;
}

TEST(BookCardTest, DetailsHintsAndDates) {
    const auto one = book_card(summary("One", 1, 1));
    EXPECT_EQ(one.details, "1 word \u00B7 1 chapter");
    EXPECT_EQ(one.startHint, std::nullopt);
    // The stamp is at noon UTC, so the day is still Mar 7 in time zones less than twelve hours
    // away.
    EXPECT_EQ(one.edited, "Last edited Mar 7");
    EXPECT_EQ(one.openLabel, "Open");
    EXPECT_EQ(one.sampleLabel, std::nullopt);

    // Counts in the thousands are shortened to one decimal, 12340 to 12.3k, and the genre is added
    // only when there is one.
    EXPECT_EQ(book_card(summary("Many", 12340, 3, "Mystery")).details, "12.3k words \u00B7 3 chapters \u00B7 Mystery");
    const auto empty = book_card(summary("Empty", 0, 0));
    EXPECT_EQ(empty.details, "0 words \u00B7 0 chapters");
    EXPECT_EQ(empty.startHint, "Write or import a chapter to start");
    EXPECT_EQ(empty.startLabel, "Start writing");

    auto sample = summary("Sample", 10, 1);
    sample.isSample = true;
    EXPECT_EQ(book_card(sample).sampleLabel, "Sample book");
}

TEST(BookCardTest, DetailsTakeTheInterfaceDigitsThroughout) {
    // Digits and the decimal mark change with the interface language, while the words and the "k"
    // stay as they are here. The chapter count 1200 gets no thousands separator.
    const std::vector<std::pair<ProjectSummary, std::string>> cases{
        {summary("One", 1, 1), "\u0661 word \u00B7 \u0661 chapter"},
        {summary("Many", 12340, 3, "Mystery"), "\u0661\u0662\u066B\u0663k words \u00B7 \u0663 chapters \u00B7 Mystery"},
        {summary("Long", 0, 1200), "\u0660 words \u00B7 \u0661\u0662\u0660\u0660 chapters"},
    };
    // The language is shared state, so the cards are made first and compared only after English is
    // restored. Tests that run later then find the setting they expect.
    localization::set_language("ar");
    std::vector<std::string> details;
    for (const auto& [book, expected] : cases) details.push_back(book_card(book).details);
    localization::set_language("en");
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(details[i], cases[i].second) << cases[i].first.title;
    // The same summary gives Western digits again, so the language is looked up when the card is
    // made and no earlier result is reused.
    EXPECT_EQ(book_card(summary("Long", 0, 1200)).details, "0 words \u00B7 1200 chapters");
}

TEST(BookCardTest, TilesFollowTheIdAndStayInRange) {
    // The tile is a running value, times 31 plus the next byte of the id, taken modulo 6, so it
    // lies between 0 and 5. For "ab" that is 97 * 31 + 98 = 3105, which leaves 3; an empty id
    // leaves the starting 0.
    auto book = summary("T", 0, 0);
    const uint8_t tile = book_card(book).tile;
    EXPECT_EQ(book_card(book).tile, tile);
    EXPECT_LT(tile, 6);
    book.id = "";
    EXPECT_EQ(book_card(book).tile, 0);
    book.id = "a";  // 97 % 6
    EXPECT_EQ(book_card(book).tile, 1);
    book.id = "ab";  // (97 * 31 + 98) % 6
    EXPECT_EQ(book_card(book).tile, (97 * 31 + 98) % 6);
}

TEST(AddGenreTest, AppendsOnlyNewTrimmedGenres) {
    using List = std::vector<std::string>;
    // The new genre is trimmed and compared without regard to case, accented letters included; a
    // blank one is ignored. Entries already in the list are compared untrimmed, so " Horror" does
    // not match "horror" and both stay.
    const std::vector<std::tuple<List, std::string, List>> cases{
        {{"Fantasy"}, "  fantasy ", {"Fantasy"}},
        {{"Fantasy"}, "Horror ", {"Fantasy", "Horror"}},
        {{"Fantasy"}, "   ", {"Fantasy"}},
        {{" Horror"}, "horror", {" Horror", "horror"}},
        {{"\u00C9pica"}, "\u00E9PICA", {"\u00C9pica"}},
        {{}, "Noir", {"Noir"}},
    };
    for (const auto& [list, genre, expected] : cases) EXPECT_EQ(project::add_genre(list, genre), expected) << genre;
}

}  // namespace
}  // namespace quenbar::store
