/*
 * Checks how comments, which are marks on text runs, are created, gathered into a list and taken
 * off again. Most tests build a book from documents through the fixture, which stores them as
 * HTML, and then call list_comments or delete_comment on the library. The list is worked out from
 * the chapters' runs, so its expectations cover grouping, order, quotes and spans. Removal is
 * checked by parsing the stored HTML back into a document.
 */
#include <gtest/gtest.h>

#include <regex>

#include "support/failure.h"

#include "draft/comments.h"
#include "text/document.h"
#include "store/queries.h"

namespace quenbar::comments {
namespace {

using testing::failure;

Mark comment(const std::string& id, const std::string& note = "a note") { return Mark{Mark::comment{id, note}}; }
const Mark bold{Mark::bold{}};

TextRun run(std::string text, std::vector<Mark> marks = {}) { return TextRun{.text = std::move(text), .marks = std::move(marks)}; }
DocBlock block(std::vector<TextRun> runs) {
    return DocBlock{.kind = BlockType{BlockType::paragraph{}}, .containers = {}, .runs = std::move(runs)};
}
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

DocBlock rule() { return DocBlock{.kind = BlockType{BlockType::horizontalRule{}}, .containers = {}, .runs = {}}; }
Document doc(std::vector<DocBlock> blocks) { return Document{.blocks = std::move(blocks)}; }

class CommentsTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book_id;
    std::vector<std::string> chapter_ids;

    // Replaces book_id and chapter_ids, so a test that calls this again goes on with the newest
    // book while the earlier ones stay in the library.
    void make_book(const std::vector<Document>& chapters) {
        std::vector<store::NewChapter> rows;
        // The word count is a fixed 7 whatever the text holds, which lets a test tell a count that
        // was carried over from one that was worked out anew.
        for (std::size_t i = 0; i < chapters.size(); ++i)
            rows.push_back({"Chapter " + std::to_string(i + 1), document::to_html(chapters[i]), 7});
        auto lock = library->lock();
        book_id = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"}, rows, 1000);
        chapter_ids = store::chapter_ids(lock.connection(), book_id);
    }
    CommentList list() { return list_comments(*library, book_id, std::nullopt); }
    Document stored(const std::string& chapter_id) {
        auto lock = library->lock();
        return document::from_html(store::chapter_html(lock.connection(), chapter_id));
    }
};

TEST(DocumentTest, CommentNew) {
    EXPECT_FALSE(comment_new(""));
    EXPECT_FALSE(comment_new(" \t\n "));
    auto first = comment_new("  a note \n");
    auto second = comment_new("a note");
    ASSERT_TRUE(first && second);
    const auto& c1 = std::get<Mark::comment>(first->value);
    const auto& c2 = std::get<Mark::comment>(second->value);
    EXPECT_EQ(c1.note, "a note");
    // This is the form of a version 7 UUID: the third group starts with 7 and the fourth with 8,
    // 9, a or b.
    EXPECT_TRUE(std::regex_match(c1.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_NE(c1.id, c2.id);
}

TEST_F(CommentsTest, CountLabelAndWhichMarksAreListed) {
    make_book({doc({block({run("plain")})})});
    EXPECT_EQ(list().countLabel, "0 notes");
    // Of these three marks only the first is listed and counted: the second has a note of nothing
    // but white space, and the third has an empty id.
    make_book({doc({block({run("a", {comment("one")}), run("b", {comment("blank", " \t ")}), run("c", {comment("", "x")})})})});
    const auto comments = list();
    EXPECT_EQ(comments.countLabel, "1 note");
    ASSERT_EQ(comments.items.size(), 1u);
    EXPECT_EQ(comments.items[0].id, "one");
    EXPECT_EQ(comments.items[0].note, "a note");
    EXPECT_EQ(comments.items[0].chapterTitle, "Chapter 1");
}

TEST_F(CommentsTest, RunsOfOneCommentJoinIntoOneQuoteWithTheFirstSpan) {
    make_book({doc({rule(),
                    block({run("x😀"), run("Hello ", {comment("c")}), run("world", {bold, comment("c")})}),
                    block({run("next", {comment("c")}), run(" line")})})});
    const auto comments = list();
    ASSERT_EQ(comments.items.size(), 1u);
    // Runs are joined without a separator, even across the end of a block.
    EXPECT_EQ(comments.items[0].quote, "Hello worldnext");
    // The span covers the first run only, in UTF-16 units: x takes one and the emoji two, so
    // "Hello " runs from 3 to 9. The horizontal rule counts as block 0, which makes this block 1.
    EXPECT_EQ(comments.items[0].span, (TextSpan{.block = 1, .start = 3, .end = 9}));
}

TEST_F(CommentsTest, ItemsComeByChapterThenFirstRunAndAnIdPerChapter) {
    // Within a chapter the order follows the first run that carries each id, so "second" leads
    // because it is already on "b". The id "first" occurs in both chapters and gives one item in
    // each.
    make_book({doc({block({run("b", {comment("second")}), run("a", {comment("first"), comment("second")})})}),
               doc({block({run("again", {comment("first")})})})});
    const auto comments = list();
    ASSERT_EQ(comments.items.size(), 3u);
    EXPECT_EQ(comments.items[0].id, "second");
    EXPECT_EQ(comments.items[0].quote, "ba");
    EXPECT_EQ(comments.items[1].id, "first");
    EXPECT_EQ(comments.items[2].id, "first");
    EXPECT_EQ(comments.items[2].chapterId, chapter_ids[1]);
    EXPECT_EQ(comments.items[2].quote, "again");
}

TEST_F(CommentsTest, QuotesAreTrimmedAndCutAtSixtyCharacters) {
    // The limit counts characters, not bytes: sixty é take 120 bytes and stay whole. The last text
    // has 65 characters with its spaces, so it keeps its 58 letters without an ellipsis only if
    // trimming comes before cutting.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(61, 'q'), std::string(60, 'q') + "…"},
        {repeat("é", 60), repeat("é", 60)},
        {"  " + std::string(58, 'q') + "     ", std::string(58, 'q')},
    };
    for (const auto& [text, quote] : cases) {
        make_book({doc({block({run(text, {comment("c")})})})});
        EXPECT_EQ(list().items.at(0).quote, quote);
    }
}

TEST_F(CommentsTest, LiveChapterStandsInForItsStoredText) {
    make_book({doc({block({run("old", {comment("stored")})})}), doc({block({run("keep", {comment("other")})})})});
    // The live document is passed along without being saved. It takes the place of the chapter
    // with the same id, and the other chapter is still read from the library.
    const LiveChapter live{.chapterId = chapter_ids[0], .document = doc({block({run("new", {comment("typed")})})})};
    const auto comments = list_comments(*library, book_id, live);
    ASSERT_EQ(comments.items.size(), 2u);
    EXPECT_EQ(comments.items[0].id, "typed");
    EXPECT_EQ(comments.items[1].id, "other");
    EXPECT_EQ(failure([&] { list_comments(*library, "gone", std::nullopt); }), store::book_gone);
}

TEST_F(CommentsTest, RemovingTakesOffEveryMarkOfThatCommentOnly) {
    make_book({doc({block({run("a", {comment("c")}), run("b", {bold, comment("c"), comment("d")})}),
                    block({run("c", {comment("c")})})})});
    const auto summary = delete_comment(*library, chapter_ids[0], "c");
    // The text has three letters, yet the count stays at the stored 7: taking off a mark changes
    // no words, so the chapter isn't counted again.
    EXPECT_EQ(summary.wordCount, 7u);
    EXPECT_GT(summary.updatedAtMs, 1000);
    // The other marks on a run have to survive, here bold and the comment "d".
    EXPECT_EQ(stored(chapter_ids[0]),
              doc({block({run("a"), run("b", {bold, comment("d")})}), block({run("c")})}));
}

TEST_F(CommentsTest, RemovingAnUnknownCommentWritesNothing) {
    make_book({doc({block({run("a", {comment("c")})})})});
    // Ids are compared with their case, so "C" doesn't match "c". The time of 1000 given at
    // creation shows that the row wasn't written.
    const auto summary = delete_comment(*library, chapter_ids[0], "C");
    EXPECT_EQ(summary.updatedAtMs, 1000);
    EXPECT_EQ(list().items.size(), 1u);
    EXPECT_EQ(failure([&] { delete_comment(*library, "gone", "c"); }), store::chapter_gone);
}

}  // namespace
}  // namespace quenbar::comments
