/*
 * Checks the life of a chapter's text and of the chapter list around it, on an in-memory library
 * with one book and one empty chapter. Saves go in as documents, as plain text or as raw HTML with
 * a chosen time, and the tests then query the tables for the versions, sessions and times that
 * follow from them. The later tests add, move, rename and delete chapters. Some of them make a
 * step fail and check that the stored data stays as it was.
 */
#include <gtest/gtest.h>

#include "support/failure.h"

#include "library/chapters.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/save.h"
#include "draft/versions.h"

namespace quenbar::store {
namespace {

using testing::failure;

class ChapterTextTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");
    std::string book_id;
    std::string chapter_id;

    void SetUp() override {
        auto lock = library->lock();
        book_id = create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                    {{"One", "", 0}}, 1000);
        chapter_id = chapter_ids(lock.connection(), book_id)[0];
    }

    // The query must yield a row, since the result is dereferenced directly. The lock ends with
    // the call.
    int64_t integer(const std::string& sql) {
        auto lock = library->lock();
        return *read_one(lock.connection(), sql, {}, [](const Row& r) { return r.integer(0); });
    }
    // Time and word count are given by the test, not taken from a clock or from the HTML, so ages
    // and added words can be set exactly.
    void save_at(const std::string& html, uint64_t words, int64_t now) {
        auto lock = library->lock();
        save_chapter_content(lock.connection(), chapter_id, html, words, now);
    }
    static Document paragraph(const std::string& text) {
        return Document{.blocks = {DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {}, .runs = {TextRun{.text = text, .marks = {}}}}}};
    }
};

TEST_F(ChapterTextTest, SavingADocumentStoresItsHtmlAndReadsBackEqual) {
    const Document document = paragraph("It was a dark and stormy night.");
    const auto summary = library_save_document(*library, chapter_id, document);
    EXPECT_EQ(summary.wordCount, 7u);
    EXPECT_EQ(library_chapter_document(*library, chapter_id), document);
    EXPECT_EQ(library_chapter_plain_text(*library, chapter_id), "It was a dark and stormy night.");
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter_version"), 1);

    // Saving an equal document again has to leave no trace: the times of chapter and book stay,
    // and neither a version nor a session is added.
    const int64_t updated = integer("SELECT updated_at FROM chapter");
    const int64_t book_updated = integer("SELECT updated_at FROM project");
    const auto again = library_save_document(*library, chapter_id, document);
    EXPECT_EQ(again, summary);
    EXPECT_EQ(integer("SELECT updated_at FROM chapter"), updated);
    EXPECT_EQ(integer("SELECT updated_at FROM project"), book_updated);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter_version"), 1);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM writing_session"), 1);
}

TEST_F(ChapterTextTest, VersionsFollowTheFiveMinuteRuleAndTheLimit) {
    // The five minutes run from the newest version, not from the last save. The save of b comes
    // 299,999 ms after the version of a and makes none; c follows b by just 1 ms but is 300,000 ms
    // after a, so it gets one.
    save_at("<p>a</p>", 1, 1'000'000);
    save_at("<p>b</p>", 1, 1'000'000 + 299'999);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter_version"), 1);
    save_at("<p>c</p>", 1, 1'000'000 + 300'000);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter_version"), 2);

    // These saves are exactly 300,000 ms apart, so each makes a version. With the two from above
    // that would be 53, of which the newest 50 are kept.
    for (int i = 0; i < 51; ++i) save_at("<p>v" + std::to_string(i) + "</p>", 1, 2'000'000 + i * 300'000);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter_version"), 50);
    const auto versions = history_chapter_versions(*library, chapter_id);
    ASSERT_EQ(versions.size(), 50u);
    // The list runs from newest to oldest. The numbers count the kept versions from the oldest up,
    // so index 1 of 50 is "Version 49".
    EXPECT_EQ(versions[0].label, "Latest snapshot");
    EXPECT_EQ(versions[1].label, "Version 49");
    EXPECT_EQ(versions[49].label, "Version 1");
    EXPECT_EQ(versions[0].wordsLabel, "1 words");
}

TEST_F(ChapterTextTest, WordsAddedAreRecordedAsASession) {
    // Only a growing count makes a session: 0 to 450 and 450 to 470 do, the drop back to 450
    // doesn't. The second session holds the 20 added words and the 10 seconds since the first.
    save_at("<p>a</p>", 450, 10'000);
    save_at("<p>b</p>", 470, 20'000);
    save_at("<p>c</p>", 450, 30'000);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM writing_session"), 2);
    EXPECT_EQ(integer("SELECT words FROM writing_session ORDER BY created_at DESC LIMIT 1"), 20);
    EXPECT_EQ(integer("SELECT duration FROM writing_session ORDER BY created_at DESC LIMIT 1"), 10);
}

TEST_F(ChapterTextTest, PlainTextLinesBecomeBlocks) {
    // Each line that isn't blank becomes a block. A heading needs one to six # and a space, so
    // "#word" and the seven marks stay paragraphs. Four marks give h3, and the closing ## of that
    // line is dropped. Lines of dashes or of "<>" become scene breaks just as asterisks do.
    const std::pair<const char*, const char*> cases[] = {
        {"A sentence.\n\n***\n\n# Two words\n", "<p>A sentence.</p><hr><h1>Two words</h1>"},
        // "## ##" holds four marks, so it is a scene break before the heading rule is asked.
        {"#word\n####### seven\n#### Word ##\n## ##", "<p>#word</p><p>####### seven</p><h3>Word</h3><hr>"},
        {"* * *\r\n———\r\n<>", "<hr><hr><hr>"},
        {"", ""},
        {"\n  \n\t\n", ""},
    };
    for (const auto& [text, html] : cases) {
        library_save_text(*library, chapter_id, text);
        auto lock = library->lock();
        EXPECT_EQ(chapter_html(lock.connection(), chapter_id), html) << text;
    }
    // The asterisks around a word don't add to the count, and a line of nothing but asterisks
    // counts as no words.
    EXPECT_EQ(library_save_text(*library, chapter_id, "One *two* three").wordCount, 3u);
    EXPECT_EQ(library_save_text(*library, chapter_id, std::string(41, '*')).wordCount, 0u);
}

TEST_F(ChapterTextTest, RestoringKeepsTheCurrentTextFirst) {
    save_at("<p>first</p>", 1, 1'000'000);
    const std::string first = history_chapter_versions(*library, chapter_id)[0].id;
    save_at("<p>second</p>", 1, 2'000'000);
    // Comes 1 ms after the version of "second", so this text has no version of its own until the
    // restore.
    save_at("<p>third</p>", 1, 2'000'001);
    const auto outcome = history_restore(*library, chapter_id, first);
    EXPECT_EQ(outcome.document, paragraph("first"));
    // The three are first, second and the "third" that the restore kept before replacing it.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter_version"), 3);
    EXPECT_EQ(history_chapter_versions(*library, chapter_id)[0].wordsLabel, "1 words");

    EXPECT_EQ(failure([&] { history_restore(*library, chapter_id, "nope"); }), "Snapshot not found in this chapter");
    EXPECT_EQ(failure([&] { history_version_document(*library, "nope"); }), "Snapshot not found");
    EXPECT_EQ(history_version_document(*library, first), paragraph("first"));

    // The restored text differs from the newest version, so the first call saves one and returns a
    // list. The second finds nothing new to keep and returns nothing.
    EXPECT_NE(history_save_and_list(*library, chapter_id), std::nullopt);
    EXPECT_EQ(history_save_and_list(*library, chapter_id), std::nullopt);
}

TEST_F(ChapterTextTest, ChapterListOperations) {
    library_add_chapter(*library, book_id, "Two", std::nullopt);
    // A blank title is replaced by one with the chapter's number, here the third in the book.
    const auto third = library_add_chapter(*library, book_id, " \t ", std::nullopt);
    EXPECT_EQ(third.title, "Chapter 3");
    // White space at the ends is removed, and the run in the middle, line break included, becomes
    // a single space. The new chapter goes right after the given one, at position 1.
    const auto after_first = library_add_chapter(*library, book_id, "  Half \n way  ", chapter_id);
    EXPECT_EQ(after_first.title, "Half way");
    EXPECT_EQ(after_first.position, 1u);
    // An id that isn't a chapter of this book doesn't fail: the chapter goes to the end, position
    // 4 after the four already there.
    const auto at_end = library_add_chapter(*library, book_id, "End", std::string("other-book"));
    EXPECT_EQ(at_end.position, 4u);
    // One card for each of the four added chapters; the one created with the book has none.
    EXPECT_EQ(integer("SELECT COUNT(*) FROM outline_card"), 4);

    library_move_chapter(*library, at_end.id, 0);
    // A position past the end is brought back to the last place.
    library_move_chapter(*library, chapter_id, 99);
    auto lock = library->lock();
    std::vector<std::string> titles;
    for (const auto& row : list_chapter_summaries(lock.connection(), book_id)) titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"End", "Half way", "Two", "Chapter 3", "One"}));
}

TEST_F(ChapterTextTest, TheOnlyChapterCannotBeDeleted) {
    const auto second = library_add_chapter(*library, book_id, "Two", std::nullopt);
    library_delete_chapter(*library, chapter_id);
    EXPECT_EQ(failure([&] { library_delete_chapter(*library, second.id); }), "Can't delete the only chapter");
    auto lock = library->lock();
    // Deleting the first chapter closed the gap, so the remaining one moved from position 1 to 0.
    EXPECT_EQ(chapter_summary(lock.connection(), second.id).position, 0u);
}

TEST_F(ChapterTextTest, RenamingRewritesTrackerTitles) {
    {
        auto lock = library->lock();
        // The two entries hold chapter titles inside their JSON, where no foreign key could follow
        // a rename. The data includes another title, one that differs only in case, a title listed
        // twice and an unrelated field.
        execute(lock.connection(),
                "INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) VALUES "
                "('f', ?1, 'world_rule', '__foreshadowing__', ?2, 1, 1), "
                "('t', ?1, 'world_rule', '__themes__', ?3, 1, 1)",
                {book_id, R"({"items":[{"chapter":"One","payoffChapter":"Other"},{"chapter":"one"}]})",
                 R"({"themes":[{"chapters":["One","X","One"]}],"z":1})"});
    }
    library_rename_chapter(*library, chapter_id, "Uno");
    auto lock = library->lock();
    auto data = [&](const char* id) {
        return *read_one(lock.connection(), "SELECT data FROM story_bible_entry WHERE id = ?1", {id}, text_column);
    };
    // Only exact matches change, so "one" and "Other" stay. Both repeats in the list are replaced,
    // and the field "z" and the order of the keys are kept.
    EXPECT_EQ(data("f"), R"({"items":[{"chapter":"Uno","payoffChapter":"Other"},{"chapter":"one"}]})");
    EXPECT_EQ(data("t"), R"({"themes":[{"chapters":["Uno","X","Uno"]}],"z":1})");
    EXPECT_EQ(chapter_summary(lock.connection(), chapter_id).title, "Uno");
}

TEST_F(ChapterTextTest, RenameToBlankAndBrokenTrackers) {
    library_rename_chapter(*library, chapter_id, "   ");
    {
        auto lock = library->lock();
        EXPECT_EQ(chapter_summary(lock.connection(), chapter_id).title, "Untitled chapter");
        // Added after the first rename, since a rename reads this data and fails if it isn't valid
        // JSON.
        execute(lock.connection(),
                "INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) "
                "VALUES ('t', ?1, 'world_rule', '__themes__', 'not json', 1, 1)",
                {book_id});
    }
    EXPECT_EQ(failure([&] { library_rename_chapter(*library, chapter_id, "New"); }),
              "The saved planning data could not be read.");
    auto lock = library->lock();
    // The failed rename has to leave the old title, so that the chapter and the planning data
    // never disagree.
    EXPECT_EQ(chapter_summary(lock.connection(), chapter_id).title, "Untitled chapter");
}

TEST_F(ChapterTextTest, AFailedMoveLeavesPositionsAsTheyWere) {
    const auto second = library_add_chapter(*library, book_id, "Two", std::nullopt);
    {
        auto lock = library->lock();
        // Makes the update of the book's time fail, which the move needs besides the new
        // positions, so those have to be undone with it.
        execute(lock.connection(), "CREATE TRIGGER fail_touch BEFORE UPDATE OF updated_at ON project "
                                   "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
    EXPECT_NE(failure([&] { library_move_chapter(*library, second.id, 0); }), "no failure");
    {
        auto lock = library->lock();
        EXPECT_EQ(chapter_ids(lock.connection(), book_id), (std::vector<std::string>{chapter_id, second.id}));
        execute(lock.connection(), "DROP TRIGGER fail_touch");
    }
    // The same move succeeds once the trigger is gone, which shows that the failed one left no
    // transaction open on the connection.
    library_move_chapter(*library, second.id, 0);
    auto lock = library->lock();
    EXPECT_EQ(chapter_ids(lock.connection(), book_id), (std::vector<std::string>{second.id, chapter_id}));
}

}  // namespace
}  // namespace quenbar::store
