/*
 * Runs the book and chapter queries against a fresh in-memory library for each test, so counts can
 * be exact without filtering out other data. Books go in through create_project_tx and come back
 * through the summary, list and detail queries, or through raw SQL where a test needs the stored
 * column itself. Unusual stored values are planted with direct UPDATE statements to pin down how
 * the readers map them. Errors are compared by the message of the CoreError thrown.
 */
#include <gtest/gtest.h>

#include "support/failure.h"

#include "store/helpers.h"
#include "store/ids.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::store {
namespace {

using testing::failure;

// The members depend on their order: the lock comes from the library, and c refers to the
// connection the lock hands out. The lock is held for the whole test, so test bodies use c
// directly.
class QueriesTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");
    Library::Lock lock = library->lock();
    Connection& c = lock.connection();

    // Every book gets the same title and the time 1000, which the tests expect back in the
    // timestamp columns. Two books made here therefore tie on time.
    std::string book(const std::string& language = "en", std::vector<NewChapter> chapters = {}) {
        return create_project_tx(c, NewProject{.title = "Book", .manuscript_language = language}, chapters, 1000);
    }
    // The result is dereferenced unchecked, so the query must yield a row. Without a WHERE clause
    // it reads just one row, which suits tests with a single book.
    int64_t integer(const std::string& sql, const std::vector<Param>& params = {}) {
        return *read_one(c, sql, params, [](const Row& r) { return r.integer(0); });
    }
};

TEST_F(QueriesTest, NewBookWithChaptersAndItsSummary) {
    // The word counts are given by the caller and not taken from the HTML: "<p>a</p>" is stored
    // with 3. The book's total is 3 + 0 + 4 = 7.
    const std::string id = book("en", {{"One", "<p>a</p>", 3}, {"Two", "", 0}, {"Three", "", 4}});
    const auto summary = project_summary(c, id);
    EXPECT_EQ(summary.chapterCount, 3u);
    EXPECT_EQ(summary.wordCount, 7u);
    EXPECT_EQ(summary.updatedAtMs, 1000);
    EXPECT_EQ(summary.manuscriptLanguage, "en");
    EXPECT_FALSE(summary.isSample);

    const auto chapters = list_chapter_summaries(c, id);
    ASSERT_EQ(chapters.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(chapters[i].position, i);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter WHERE created_at = 1000 AND updated_at = 1000"), 3);
    // Naming a real language counts as confirming it at creation time; the next test shows that
    // "und" leaves this column NULL.
    EXPECT_EQ(integer("SELECT language_confirmed_at FROM project"), 1000);
    EXPECT_EQ(chapter_texts(c, id)[0].content_html, "<p>a</p>");
    EXPECT_EQ(chapter_ids(c, id).size(), 3u);
}

TEST_F(QueriesTest, EmptyBookAndUndeterminedLanguage) {
    const std::string id = book("und");
    EXPECT_EQ(project_summary(c, id).chapterCount, 0u);
    EXPECT_EQ(project_summary(c, id).wordCount, 0u);
    EXPECT_EQ(integer("SELECT language_confirmed_at IS NULL FROM project"), 1);
    EXPECT_EQ(list_project_summaries(c).size(), 1u);
}

TEST_F(QueriesTest, TargetsActsAndStatusesReadByTheirRules) {
    const std::string id = book("en", {{"A", "", 0}, {"B", "", 0}, {"C", "", 0}, {"D", "", 0}});
    const auto ids = chapter_ids(c, id);
    // Each case holds a chapter index, the stored target, act and status, then the act, target and
    // status expected back. Acts 0 and -3 read as 1, and 9999999999 is capped at 4294967295, the
    // largest uint32_t. Targets 0 and -5 read as no target. Status matching is case-sensitive, so
    // "Final" falls back to draft, as does empty text.
    const std::tuple<int, std::optional<int64_t>, int64_t, const char*, uint32_t, std::optional<uint64_t>,
                     ChapterStatus>
        cases[] = {
            {0, 0, 0, "Final", 1, std::nullopt, ChapterStatus::draft},
            {1, -5, -3, "final", 1, std::nullopt, ChapterStatus::final},
            {2, 7, 9999999999, "", 4294967295u, 7, ChapterStatus::draft},
            {3, std::nullopt, 2, "revised", 2, std::nullopt, ChapterStatus::revised},
        };
    for (const auto& [i, target, act, status, act_read, target_read, status_read] : cases) {
        execute(c, "UPDATE chapter SET target_word_count = ?2, act = ?3, status = ?4 WHERE id = ?1",
                {ids[i], target, act, status});
        const auto row = chapter_summary(c, ids[i]);
        EXPECT_EQ(row.act, act_read) << i;
        EXPECT_EQ(row.targetWordCount, target_read) << i;
        EXPECT_EQ(row.summary().status, status_read) << i;
    }

    // Books differ from chapters here: a stored target of 0 stays 0, and just negative values and
    // NULL read as no target.
    const std::pair<std::optional<int64_t>, std::optional<uint64_t>> project_targets[] = {
        {0, 0}, {-1, std::nullopt}, {std::nullopt, std::nullopt}, {12, 12}};
    for (const auto& [stored, read] : project_targets) {
        execute(c, "UPDATE project SET target_word_count = ?1", {stored});
        EXPECT_EQ(project_summary(c, id).targetWordCount, read);
    }
    // UINT64_MAX does not fit SQLite's signed 64-bit integer, so it is stored as INT64_MAX instead
    // of wrapping to -1. The unfamiliar language code still counts as confirmed, at time 5.
    const std::string huge = create_project_tx(
        c, NewProject{.title = "Huge", .manuscript_language = "x-unknown", .target_word_count = UINT64_MAX}, {}, 5);
    EXPECT_EQ(integer("SELECT target_word_count FROM project WHERE id = ?1", {huge}), INT64_MAX);
    EXPECT_EQ(integer("SELECT language_confirmed_at FROM project WHERE id = ?1", {huge}), 5);
}

TEST_F(QueriesTest, LibraryListLeavesOutClientManuscripts) {
    const std::string mine = book();
    const std::string client = book();
    const std::string same_time = book();
    // A row in editorial_project is what marks a book as a client's and keeps it out of the list.
    execute(c, "INSERT INTO editorial_project (project_id, created_at, updated_at) VALUES (?1, 1, 1)", {client});
    const auto list = list_project_summaries(c);
    ASSERT_EQ(list.size(), 2u);
    // Both remaining books carry the time 1000, so either order is accepted.
    EXPECT_TRUE((list[0].id == mine && list[1].id == same_time) || (list[0].id == same_time && list[1].id == mine));
    // The list hides a client's book, but reading it by id still works.
    EXPECT_EQ(project_summary(c, client).id, client);
}

TEST_F(QueriesTest, GoneBooksAndChaptersAreReported) {
    EXPECT_EQ(failure([&] { project_summary(c, "gone"); }), "That book isn't in your library anymore.");
    EXPECT_EQ(failure([&] { chapter_texts(c, "gone"); }), "That book isn't in your library anymore.");
    // These two return an empty list for an unknown book, just as they would for a book without
    // chapters. A caller that must tell the cases apart needs one of the throwing reads above.
    EXPECT_TRUE(chapter_ids(c, "gone").empty());
    EXPECT_TRUE(list_chapter_summaries(c, "gone").empty());
    // The last call is a write. An update that finds no chapter has to be reported like a failed
    // read, or the edit would be lost silently.
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { chapter_summary(c, "gone"); }, [&] { chapter_html(c, "gone"); },
             [&] { chapter_research_links(c, "gone"); }, [&] { chapter_details_row(c, "gone"); },
             [&] { set_chapter_field(c, "gone", ChapterField::notes, std::string("x")); }})
        EXPECT_EQ(failure(read), "That chapter isn't in this book anymore.");
}

TEST_F(QueriesTest, ChapterFieldsAndPositions) {
    const std::string id = book("en", {{"A", "", 0}, {"B", "", 0}, {"C", "", 0}});
    auto ids = chapter_ids(c, id);
    // An empty optional clears the field to NULL, which reads back as nullopt below.
    set_chapter_field(c, ids[0], ChapterField::summary, std::optional<std::string>());
    set_chapter_field(c, ids[0], ChapterField::notes, std::string("n"));
    set_chapter_field(c, ids[0], ChapterField::act, int64_t{3});
    set_chapter_field(c, ids[0], ChapterField::status, std::string("final"));
    const auto details = chapter_details_row(c, ids[0]);
    EXPECT_EQ(details.notes, "n");
    EXPECT_EQ(details.summary, std::nullopt);
    EXPECT_EQ(details.research_links, "[]");
    // The chapter passed in is left out of the search. The first chapter is the sole final one, so
    // the answer is true when asking for the second and false when asking for the first.
    EXPECT_TRUE(other_final_chapter_exists(c, id, ids[1]));
    EXPECT_FALSE(other_final_chapter_exists(c, id, ids[0]));
    EXPECT_TRUE(chapter_in_book(c, ids[0], id));
    EXPECT_FALSE(chapter_in_book(c, ids[0], "other"));

    // Positions follow the order of the list: C moves to 0, A to 1 and B to 2. An empty list
    // changes nothing.
    renumber_chapters(c, {ids[2], ids[0], ids[1]});
    EXPECT_EQ(chapter_ids(c, id), (std::vector<std::string>{ids[2], ids[0], ids[1]}));
    renumber_chapters(c, {});
    EXPECT_EQ(chapter_ids(c, id), (std::vector<std::string>{ids[2], ids[0], ids[1]}));
}

TEST_F(QueriesTest, FailedInsertStoresNothing) {
    // Positions start at 0, so the trigger rejects the third chapter. RAISE(ABORT) undoes just the
    // failing statement, so the zero counts below depend on create_project_tx rolling back the
    // whole book.
    execute(c, "CREATE TRIGGER no_third BEFORE INSERT ON chapter WHEN NEW.position = 2 BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_NE(failure([&] { book("en", {{"A", "", 0}, {"B", "", 0}, {"C", "", 0}}); }), "no failure");
    EXPECT_EQ(integer("SELECT COUNT(*) FROM project"), 0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM chapter"), 0);
}

TEST_F(QueriesTest, OneStatementHelpers) {
    const std::string id = book("en", {{"A", "", 0}});
    EXPECT_EQ(count_projects(c), 1u);
    EXPECT_EQ(quick_check(c), "ok");
    EXPECT_EQ(chapter_matrix_fields(c, chapter_ids(c, id)[0]), "{}");
    // Unlike the chapter reads that throw, this one gives nullopt for a missing chapter.
    EXPECT_EQ(chapter_matrix_fields(c, "gone"), std::nullopt);
    execute(c, "INSERT INTO story_bible_entry (id, project_id, type, name, created_at, updated_at) "
               "VALUES ('e', ?1, 'character', 'Mara', 1, 1)", {id});
    // Names match regardless of case, so "MARA" finds 'Mara', but the type must match too.
    EXPECT_EQ(bible_entry_id(c, id, "character", "MARA"), "e");
    EXPECT_TRUE(bible_entry_exists(c, id, "character", "mara"));
    EXPECT_FALSE(bible_entry_exists(c, id, "location", "Mara"));
}

}  // namespace
}  // namespace quenbar::store
