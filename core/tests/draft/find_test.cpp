/*
 * Checks searching a book and replacing text in one chapter or in all of them. The fixture stores
 * documents as chapters of an in-memory library; find_in_book then returns spans, snippets and
 * labels, while replace_in_chapter and replace_all also change the stored rows. Replacement tests
 * therefore look at the outcome handed back and at the database: HTML, counts, times and kept
 * versions. The last test calls copy_runs directly, without a library.
 */
#include <gtest/gtest.h>

#include "support/failure.h"

#include "text/document.h"
#include "draft/find.h"
#include "localization/localization.h"
#include "store/ids.h"
#include "store/queries.h"
#include "draft/versions.h"

namespace quenbar::find {
namespace {

using testing::failure;

TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{.text = std::move(text), .marks = std::move(marks)}; }

DocBlock block(std::vector<TextRun> runs) {
    return DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {}, .runs = std::move(runs)};
}

DocBlock rule() { return DocBlock{.kind = BlockType{BlockType::horizontalRule{}}, .containers = {}, .runs = {}}; }

Document doc(std::vector<DocBlock> blocks) { return Document{.blocks = std::move(blocks)}; }
Document text(const std::string& paragraph) { return doc({block({run(paragraph)})}); }

const Mark bold{Mark::bold{}};
const Mark italic{Mark::italic{}};

FindQuery query(std::string text, bool case_sensitive = false) { return FindQuery{.text = std::move(text), .caseSensitive = case_sensitive}; }

class FindTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book_id;
    std::vector<std::string> chapter_ids;

    // Chapters are stored with a word count of 0 and a time of 1000, so a new count or a later
    // time shows that a row was written. Each call points book_id and chapter_ids at the new book.
    void make_book(const std::vector<Document>& chapters) {
        std::vector<store::NewChapter> rows;
        for (std::size_t i = 0; i < chapters.size(); ++i)
            rows.push_back({"Chapter " + std::to_string(i + 1), document::to_html(chapters[i]), 0});
        auto lock = library->lock();
        book_id = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"}, rows, 1000);
        chapter_ids = store::chapter_ids(lock.connection(), book_id);
    }

    // Reads the first column as text, so callers cast integer columns in their SQL. The id is
    // bound as ?1, and the project queries pass a book id there. The query must yield a row, since
    // the result is dereferenced directly.
    std::string column(const std::string& sql, const std::string& chapter_id) {
        auto lock = library->lock();
        return *store::read_one(lock.connection(), sql, {chapter_id}, [](const store::Row& row) { return row.text(0); });
    }
    int64_t versions(const std::string& chapter_id) {
        auto lock = library->lock();
        return store::list_chapter_versions(lock.connection(), chapter_id).size();
    }
    Document stored(const std::string& chapter_id) {
        return document::from_html(column("SELECT content_html FROM chapter WHERE id = ?1", chapter_id));
    }
    // Makes a new book of one paragraph for each search. A chapter without matches has no entry in
    // the results, so that case is turned into an empty list here.
    std::vector<TextSpan> spans(const std::string& block_text, const FindQuery& q) {
        make_book({text(block_text)});
        const auto results = find_in_book(*library, book_id, q, std::nullopt);
        return results.chapters.empty() ? std::vector<TextSpan>{} : results.chapters[0].spans;
    }
};

struct SpanCase {
    std::string text;
    FindQuery query;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
};

TEST_F(FindTest, MatchesAreLiteralNonOverlappingAndInUtf16Offsets) {
    // The search goes on where the last match ended, so "aaaaa" gives 0-2 and 2-4, and the fifth
    // letter is left over. Offsets are UTF-16 units: in "x😀 cat" the match starts at 1 + 2 + 1 =
    // 4. Ignoring case works beyond ASCII, as É matches é, but ß doesn't match SS. The query isn't
    // trimmed either: " b" takes the second of the two spaces along.
    const std::vector<SpanCase> cases = {
        {"aaaaa", query("aa"), {{0, 2}, {2, 4}}},
        {"x😀 cat", query("cat"), {{4, 7}}},
        {"a.b axb", query("a.b"), {{0, 3}}},
        {"f(x) fx", query("(x)"), {{1, 4}}},
        {"no stars * here", query("*"), {{9, 10}}},
        {"The cAT sat", query("Cat"), {{4, 7}}},
        {"The cAT sat", query("Cat", true), {}},
        {"ÉCOLE école", query("école"), {{0, 5}, {6, 11}}},
        {"Straße STRASSE", query("ß"), {{4, 5}}},
        {"a  b", query(" b"), {{2, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.query.text);
        std::vector<std::pair<uint32_t, uint32_t>> found;
        for (const auto& span : spans(c.text, c.query)) found.emplace_back(span.start, span.end);
        EXPECT_EQ(found, c.spans);
    }
}

TEST_F(FindTest, BlocksAreCountedAllAndMatchesStayInsideOne) {
    // The second "word" is split over a bold and a plain run and is still found, because a block's
    // runs are searched as one text. The horizontal rule has no text but counts as block 1, so
    // that match is in block 2.
    make_book({doc({block({run("last word")}), rule(), block({run("first "), run("wo", {bold}), run("rd")})})});
    const auto results = find_in_book(*library, book_id, query("word"), std::nullopt);
    ASSERT_EQ(results.total, 2u);
    EXPECT_EQ(results.chapters[0].spans[0], (TextSpan{.block = 0, .start = 5, .end = 9}));
    EXPECT_EQ(results.chapters[0].spans[1], (TextSpan{.block = 2, .start = 6, .end = 10}));
    // The end of one block and the start of a later one don't form a match.
    EXPECT_EQ(find_in_book(*library, book_id, query("word first"), std::nullopt).total, 0u);
}

TEST_F(FindTest, SummaryAndCountLabels) {
    // The middle chapter has no "cat", so it is missing from the results and from the chapter
    // count in the summary. The second entry therefore belongs to the third chapter.
    make_book({text("cat and cat"), text("dog"), text("a cat")});
    const auto results = find_in_book(*library, book_id, query("cat"), std::nullopt);
    EXPECT_EQ(results.total, 3u);
    EXPECT_EQ(results.summary, "3 matches across 2 chapters");
    ASSERT_EQ(results.chapters.size(), 2u);
    EXPECT_EQ(results.chapters[0].countLabel, "2 matches");
    EXPECT_EQ(results.chapters[1].countLabel, "1 match");
    EXPECT_EQ(results.chapters[1].chapterId, chapter_ids[2]);
    EXPECT_EQ(results.chapters[1].title, "Chapter 3");
    EXPECT_EQ(find_in_book(*library, book_id, query("dog"), std::nullopt).summary, "1 match across 1 chapter");

    const auto none = find_in_book(*library, book_id, query("horse"), std::nullopt);
    EXPECT_EQ(none.summary, "No matches found");
    EXPECT_TRUE(none.chapters.empty());
}

TEST_F(FindTest, InArabicTheSummaryAndCountLabelsTakeTheInterfaceDigits) {
    make_book({text("cat and cat"), text("dog"), text("a cat")});
    localization::set_language("ar");
    const auto results = find_in_book(*library, book_id, query("cat"), std::nullopt);
    // The language is set back before the assertions, because a failing ASSERT leaves the test at
    // once and would otherwise pass Arabic on to the tests after it.
    localization::set_language("en");
    ASSERT_EQ(results.chapters.size(), 2u);
    // The words of these labels stay English in every interface language.
    EXPECT_EQ(results.summary, "\u0663 matches across \u0662 chapters");
    EXPECT_EQ(results.chapters[0].countLabel, "\u0662 matches");
    EXPECT_EQ(results.chapters[1].countLabel, "\u0661 match");
}

TEST_F(FindTest, BlankQueryReadsNothingAndMissingBookFails) {
    // A blank query is answered before the book is looked up, so even an unknown id gives empty
    // results instead of a failure. The summary is empty too, unlike the "No matches found" of a
    // real search.
    EXPECT_EQ(find_in_book(*library, "no-such-book", query("  \t"), std::nullopt),
              (FindResults{.total = 0, .summary = "", .chapters = {}}));
    EXPECT_EQ(failure([&] { find_in_book(*library, "no-such-book", query("cat"), std::nullopt); }),
              store::book_gone);
    make_book({});
    EXPECT_EQ(find_in_book(*library, book_id, query("cat"), std::nullopt).summary, "No matches found");
}

TEST_F(FindTest, SnippetKeepsThirtyCharactersEachSide) {
    const std::string tail(95, 'x');
    // In the second text 27 y, a space, é and the emoji make the 30 characters before the match,
    // and a space with 29 z makes the 30 after it. An ellipsis marks only a side where text was
    // cut off, so the first snippet has none in front.
    make_book({text("Hello" + tail), text(std::string(40, 'y') + " é🙂Hello " + std::string(40, 'z'))});
    const auto results = find_in_book(*library, book_id, query("hello"), std::nullopt);
    ASSERT_EQ(results.chapters.size(), 2u);
    EXPECT_EQ(results.chapters[0].snippet, "Hello" + std::string(30, 'x') + "…");
    // Characters, not bytes or UTF-16 units, measure the context.
    EXPECT_EQ(results.chapters[1].snippet, "…" + std::string(27, 'y') + " é🙂Hello " + std::string(29, 'z') + "…");
    make_book({text("short Hello text")});
    EXPECT_EQ(find_in_book(*library, book_id, query("hello"), std::nullopt).chapters[0].snippet, "short Hello text");
}

TEST_F(FindTest, LiveChapterIsSearchedInPlaceOfItsStoredText) {
    make_book({text("stored cat"), text("another cat")});
    // The typed document counts for the searches it is passed to and isn't stored: the last
    // search, made without it, finds no "dog".
    const LiveChapter live{.chapterId = chapter_ids[0], .document = text("typed dog, not saved")};
    const auto results = find_in_book(*library, book_id, query("cat"), live);
    ASSERT_EQ(results.chapters.size(), 1u);
    EXPECT_EQ(results.chapters[0].chapterId, chapter_ids[1]);
    EXPECT_EQ(find_in_book(*library, book_id, query("dog"), live).chapters[0].chapterId, chapter_ids[0]);
    EXPECT_EQ(find_in_book(*library, book_id, query("dog"), std::nullopt).total, 0u);
}

TEST_F(FindTest, ReplacementTakesTheMarksOfTheMatchStart) {
    // The first match lies inside the bold run. The second begins in the italic run "ital" and
    // ends in the plain "ic end", so the whole replacement becomes italic and the plain run keeps
    // just " end".
    make_book({doc({block({run("a "), run("bold word", {bold}), run(" here")}),
                    block({run("x "), run("ital", {italic}), run("ic end")})})});
    ReplaceOutcome outcome = replace_in_chapter(*library, chapter_ids[0], query("word"), "term");
    EXPECT_EQ(outcome.replaced, 1u);
    outcome = replace_in_chapter(*library, chapter_ids[0], query("italic"), "slanted");
    // The second call works on what the first one stored, so its document holds both replacements.
    const Document expected = doc({block({run("a "), run("bold term", {bold}), run(" here")}),
                                   block({run("x "), run("slanted", {italic}), run(" end")})});
    EXPECT_EQ(outcome.document, expected);
    EXPECT_EQ(stored(chapter_ids[0]), expected);
}

TEST_F(FindTest, EmptyReplacementDeletesAndJoinsEqualRuns) {
    // Deleting the bold X leaves two plain runs side by side, which are merged into one. The
    // spaces around each deleted letter stay, hence the double spaces.
    make_book({doc({block({run("one "), run("X", {bold}), run(" two X three")})})});
    const auto outcome = replace_in_chapter(*library, chapter_ids[0], query("x"), "");
    EXPECT_EQ(outcome.replaced, 2u);
    EXPECT_EQ(outcome.document, doc({block({run("one  two  three")})}));
}

TEST_F(FindTest, AChangedChapterKeepsItsOldTextAsAVersionAndGetsNewCounts) {
    make_book({text("one cat"), text("no match")});
    // Read before the replacement, so that the version kept by it can be compared with the exact
    // old HTML.
    const std::string before = column("SELECT content_html FROM chapter WHERE id = ?1", chapter_ids[0]);
    const auto outcomes = replace_all(*library, book_id, query("cat"), "big grey cat");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].chapter.id, chapter_ids[0]);
    // "one big grey cat" has four words, counted anew from the stored 0.
    EXPECT_EQ(outcomes[0].chapter.wordCount, 4u);
    EXPECT_GT(outcomes[0].chapter.updatedAtMs, 1000);
    EXPECT_EQ(versions(chapter_ids[0]), 1);
    EXPECT_EQ(column("SELECT content_html FROM chapter_version WHERE chapter_id = ?1", chapter_ids[0]), before);
    // The book gets the same time as the changed chapter.
    EXPECT_EQ(column("SELECT CAST(updated_at AS TEXT) FROM project WHERE id = ?1", book_id),
              std::to_string(outcomes[0].chapter.updatedAtMs));
    // A chapter without a match gets neither a version nor an outcome.
    EXPECT_EQ(versions(chapter_ids[1]), 0);
}

TEST_F(FindTest, ReplacingWithTheSameTextCountsButWritesNothing) {
    make_book({text("cat cat")});
    // The matches are counted even though the new text equals the old. With no change to store,
    // the time stays at 1000 and no version is made.
    const auto outcomes = replace_all(*library, book_id, query("cat", true), "cat");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].replaced, 2u);
    EXPECT_EQ(outcomes[0].chapter.updatedAtMs, 1000);
    EXPECT_EQ(versions(chapter_ids[0]), 0);
}

TEST_F(FindTest, BlankQueriesReplaceNothing) {
    // The text contains the two spaces of the query, so only the rule for blank queries keeps them
    // from being replaced.
    make_book({text("keep  this")});
    EXPECT_TRUE(replace_all(*library, book_id, query("  "), "x").empty());
    const auto outcome = replace_in_chapter(*library, chapter_ids[0], query("  "), "x");
    EXPECT_EQ(outcome.replaced, 0u);
    EXPECT_EQ(outcome.document, text("keep  this"));
    EXPECT_EQ(outcome.chapter.updatedAtMs, 1000);
    EXPECT_EQ(failure([&] { replace_in_chapter(*library, "gone", query("a"), "b"); }), store::chapter_gone);
}

TEST_F(FindTest, AFailureInTheThirdChapterLeavesAllFiveUnchanged) {
    make_book({text("cat 1"), text("cat 2"), text("cat 3"), text("cat 4"), text("cat 5")});
    // Joins text, count and time of each chapter into one string, so a change to any of the three
    // shows up in the comparison.
    auto snapshot = [&] {
        auto lock = library->lock();
        return store::collect_rows(lock.connection(),
                                   "SELECT content_html || '|' || word_count || '|' || updated_at FROM chapter "
                                   "ORDER BY position",
                                   {}, store::text_column);
    };
    const auto before = snapshot();
    {
        auto lock = library->lock();
        // Positions start at 0, so 2 is the third chapter. The trigger makes its update fail in
        // the middle of the replacement, and whatever was already written for other chapters,
        // versions and the book's time included, has to be undone with it.
        store::execute(lock.connection(),
                       "CREATE TRIGGER fail_third BEFORE UPDATE OF content_html ON chapter WHEN OLD.position = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'the disk went away'); END");
    }
    EXPECT_EQ(failure([&] { replace_all(*library, book_id, query("cat"), "dog"); }),
              "The library couldn't be read or saved (the disk went away).");
    EXPECT_EQ(snapshot(), before);
    for (const auto& id : chapter_ids) EXPECT_EQ(versions(id), 0);
    EXPECT_EQ(column("SELECT CAST(updated_at AS TEXT) FROM project WHERE id = ?1", book_id), "1000");
}

TEST(FindHelpersTest, CopyRunsTakesEachPieceWithItsMarks) {
    const std::vector<TextRun> runs = {run("ab"), run("cd", {bold}), run("ef")};
    // Each entry is the offset at which the run of the same index ends, counted from the start of
    // the text.
    const std::vector<std::size_t> ends = {2, 4, 6};
    std::vector<TextRun> out;
    // The range from 1 up to but not including 5 cuts into the outer runs and takes the middle one
    // whole. The pieces are appended to out, so the empty range from 5 to 5 below leaves the three
    // from this call in place.
    copy_runs(runs, ends, out, 1, 5);
    EXPECT_EQ(out, (std::vector<TextRun>{run("b"), run("cd", {bold}), run("e")}));
    copy_runs(runs, ends, out, 5, 5);
    EXPECT_EQ(out.size(), 3u);
}

}  // namespace
}  // namespace quenbar::find
