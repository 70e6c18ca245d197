/*
 * Checks what a custom tool is given to work on, in two forms. run_context builds readable text
 * from the sections that a saved tool's context settings switch on, with limits on length.
 * tool_context builds a JSON snapshot for a named measurement input, with full chapter HTML. Both
 * read the same book rows, and the entities they report depend on a source index in the settings,
 * which is checked against the current chapter text.
 */
#include <gtest/gtest.h>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "ai/custom_tools.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"
#include "ai/story_ai.h"

namespace quenbar::custom_tools {
namespace {

using testing::failure;
using testing::TempDir;

// Counts pieces, not bytes: repeating the two-byte é 3000 times gives 3000 characters in 6000
// bytes.
std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The test framework builds a new fixture for each test, so no tool, chapter or setting carries
// over. The directory is declared first because the library file is opened inside it.
class CustomToolContextTest : public ::testing::Test {
protected:
    TempDir dir;
    std::shared_ptr<store::Library> library = store::open_library(dir.file("library.sqlite"));

    std::string add_book(const std::vector<store::NewChapter>& chapters) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(), store::NewProject{.title = "Dune", .manuscript_language = "en"},
                                        chapters, 1);
    }
    void execute(const std::string& sql, const std::vector<store::Param>& params) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }
    // Each call saves a tool and runs it with the id and version that the save returned. An empty
    // context_json leaves the key out altogether, which is a different input from an empty array.
    std::string context_of(const std::string& book, const std::string& context_json) {
        const auto tool = save_tool(*library, std::nullopt, std::nullopt,
                                    R"({"name":"T","kind":"ai")" + (context_json.empty() ? "" : ",\"context\":" + context_json) + "}");
        return run_context(*library, book, tool.id, tool.version);
    }
    std::vector<std::string> chapter_ids(const std::string& book) {
        auto lock = library->lock();
        return store::chapter_ids(lock.connection(), book);
    }
};

// Titles count from C1, and empty text gives empty content without paragraph tags. The stored word
// count is 0 throughout, so the counts in the expected texts must come from the content itself.
std::vector<store::NewChapter> numbered(int count, const std::string& text = "") {
    std::vector<store::NewChapter> chapters;
    for (int i = 1; i <= count; ++i)
        chapters.push_back({"C" + std::to_string(i), text.empty() ? "" : "<p>" + text + "</p>", 0});
    return chapters;
}

TEST_F(CustomToolContextTest, OnlyTheValuesThatTakeEffectAddSections) {
    const std::string book = add_book(numbered(1, "Sand and spice."));
    // A switch needs a real JSON true; the string "true", 1 and null leave the section out.
    // Chapter modes must match exactly, so "Digest" adds nothing. The last case names outline
    // first but gets it last: section order is fixed, and a section that is switched on but empty
    // still prints its heading and [].
    const struct {
        std::string context;
        std::string text;
    } cases[] = {
        {"", "NOVEL: Dune"},
        {"[]", "NOVEL: Dune"},
        {R"({"storyBible":"true","characters":1,"outline":null})", "NOVEL: Dune"},
        {R"({"chapters":"none"})", "NOVEL: Dune"},
        {R"({"chapters":"Digest"})", "NOVEL: Dune"},
        {R"({"chapters":3})", "NOVEL: Dune"},
        {R"({"chapters":"index"})", "NOVEL: Dune\n\n1 of 1 chapters in manuscript order\n1. C1 (3 words)"},
        {R"({"chapters":"digest"})", "NOVEL: Dune\n\n1 of 1 chapters in manuscript order\n1. C1 (3 words)\nSand and spice."},
        {R"({"outline":true,"storyBible":true,"characters":true})", "NOVEL: Dune\n\nSTORY BIBLE\n[]\n\nESTABLISHED ENTITIES\n[]\n\nOUTLINE\n[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(context_of(book, c.context), c.text) << c.context;
}

// Zero chapters must not fail when the space is shared out among them, and the section still
// appears with its count line.
TEST_F(CustomToolContextTest, ABookWithoutChaptersGivesTheCountLineAlone) {
    const std::string book = add_book({});
    EXPECT_EQ(context_of(book, R"({"chapters":"digest"})"), "NOVEL: Dune\n\n0 of 0 chapters in manuscript order");
    EXPECT_EQ(context_of(book, R"({"chapters":"index"})"), "NOVEL: Dune\n\n0 of 0 chapters in manuscript order");
}

TEST_F(CustomToolContextTest, ADigestSpreadsOverTheBookAndCutsEachChapterToItsShare) {
    const std::string text = repeat("ab ", 300) + "end";  // 903 characters
    const std::string book = add_book(numbered(30, text));
    // The 12,000 characters are split over 24 chapters, 500 each. A text of 903 is too long for
    // that, so 250 are kept from either end.
    const std::string context = context_of(book, R"({"chapters":"digest"})");
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < context.size(); start = end + 1) {
        // The last line has no line break, so the search result is capped at the text's size. The
        // next start then lies past the end and stops the loop.
        end = std::min(context.find('\n', start), context.size());
        lines.push_back(context.substr(start, end - start));
    }
    // Three lines come first: the title, an empty line and the count. Then each of the 24 chapters
    // takes two, a heading and its text.
    ASSERT_EQ(lines.size(), 3u + 48u);
    EXPECT_EQ(lines[2], "24 of 30 chapters in manuscript order");
    std::string positions;
    for (size_t i = 3; i < lines.size(); i += 2) positions += lines[i].substr(0, lines[i].find('.')) + " ";
    // The choice is spread evenly and includes both ends. It fits i × 29 / 23 rounded down, plus
    // 1, for i from 0 to 23: i = 4 gives 6, so 5 is skipped, and i = 23 gives 30.
    EXPECT_EQ(positions, "1 2 3 4 6 7 8 9 11 12 13 14 16 17 18 19 21 22 23 24 26 27 28 30 ");
    EXPECT_EQ(lines[3], "1. C1 (301 words)");
    // The cut marker comes on top of the 500 characters and is not taken out of them.
    EXPECT_EQ(lines[4], text.substr(0, 250) + " […] " + text.substr(text.size() - 250));
}

TEST_F(CustomToolContextTest, OneChapterGoesInWholeUpToTwelveThousandCharacters) {
    const std::string whole = repeat("\xC3\xA9", 12'000);  // é, two bytes but one character
    const std::string book = add_book({{"Long", "<p>" + whole + "</p>", 0}, {"Empty", "", 0}});
    const std::string both = context_of(book, R"({"chapters":"digest"})");
    // Two chapters get 6000 characters each. The empty one uses none of its share, yet the long
    // one is still cut to 3000 from each end, so unused space is not passed on.
    EXPECT_EQ(both, "NOVEL: Dune\n\n2 of 2 chapters in manuscript order\n1. Long (1 words)\n" + repeat("\xC3\xA9", 3000) +
                        " […] " + repeat("\xC3\xA9", 3000) + "\n2. Empty (0 words)\n");
    // With one chapter left the share is the full 12,000, which the text fills exactly, so nothing
    // is cut.
    execute("DELETE FROM chapter WHERE title='Empty'", {});
    EXPECT_EQ(context_of(book, R"({"chapters":"digest"})"),
              "NOVEL: Dune\n\n1 of 1 chapters in manuscript order\n1. Long (1 words)\n" + whole);
    // One character more passes the limit. The tail keeps the last 6000 characters, which are now
    // 5999 é and the x.
    execute("UPDATE chapter SET content_html=?1", {"<p>" + whole + "x</p>"});
    EXPECT_EQ(context_of(book, R"({"chapters":"digest"})"),
              "NOVEL: Dune\n\n1 of 1 chapters in manuscript order\n1. Long (1 words)\n" + repeat("\xC3\xA9", 6000) + " […] " +
                  repeat("\xC3\xA9", 5999) + "x");
}

TEST_F(CustomToolContextTest, TheStoryBibleIsSortedCompactJsonCutInTheMiddle) {
    const std::string book = add_book(numbered(1));
    execute("INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) "
            "VALUES ('e1', ?1, 'character', 'Paul', ?2, 0, 0)",
            {book, R"({"role": "heir", "aliases": "Usul"})"});
    // The stored data has role before aliases and spaces after the colons. The output sorts the
    // keys and drops the spaces, so equal data gives equal text.
    EXPECT_EQ(context_of(book, R"({"storyBible":true})"),
              R"(NOVEL: Dune

STORY BIBLE
[{"data":{"aliases":"Usul","role":"heir"},"name":"Paul","type":"character"}])");
    execute("UPDATE story_bible_entry SET data=?1", {R"({"notes":")" + repeat("x", 9000) + "\"}"});
    const std::string cut = context_of(book, R"({"storyBible":true})");
    // The section is held to 8000 bytes. Its last byte is an x from the notes, so the closing
    // quote and brackets are lost and a long bible is no longer valid JSON.
    EXPECT_EQ(cut.size(), std::string("NOVEL: Dune\n\nSTORY BIBLE\n").size() + 8000);
    EXPECT_EQ(cut.back(), 'x');
}

TEST_F(CustomToolContextTest, SnapshotsCarryWhatTheirInputNames) {
    const std::string book = add_book(numbered(3, "Hi"));
    const auto ids = chapter_ids(book);
    // The aliases are one comma-separated string. Each part is trimmed and empty parts are
    // dropped, which leaves Usul and Muad'Dib.
    execute("INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) "
            "VALUES ('e1', ?1, 'character', 'Paul', ?2, 0, 0)",
            {book, R"({"aliases":"  Usul , ,Muad'Dib,"})"});
    execute("INSERT INTO outline_card (id, project_id, title, position, chapter_id) VALUES ('o1', ?1, 'Arrival', 0, ?2)",
            {book, ids[1]});
    execute("INSERT INTO plot_thread (id, project_id, title, status, position, created_at, updated_at) "
            "VALUES ('t1', ?1, 'Spice', 'open', 0, 0, 0)",
            {book});
    execute("INSERT INTO chapter_thread_link (id, chapter_id, thread_id, created_at) VALUES ('l1', ?1, 't1', 0)", {ids[2]});

    // Keys come out in alphabetical order, so this shared part stands after bibleNames but before
    // outlineCards, threads and entities. The expected strings are put together around it.
    const std::string chapters = R"("chapters":[{"content":"<p>Hi</p>","id":")" + ids[0] + R"(","order":0,"title":"C1"},)" +
                                 R"({"content":"<p>Hi</p>","id":")" + ids[1] + R"(","order":1,"title":"C2"},)" +
                                 R"({"content":"<p>Hi</p>","id":")" + ids[2] + R"(","order":2,"title":"C3"}])";
    EXPECT_EQ(tool_context(*library, book, "chapters"), "{" + chapters + "}");
    EXPECT_EQ(tool_context(*library, book, "chapters+bible"),
              R"({"bibleNames":[{"aliases":["Usul","Muad'Dib"],"name":"Paul","type":"character"}],)" + chapters + "}");
    // Fields the card does not have appear as null instead of being left out.
    EXPECT_EQ(tool_context(*library, book, "outline"),
              "{" + chapters + R"(,"outlineCards":[{"chapterId":")" + ids[1] +
                  R"(","location":null,"pov":null,"summary":null,"title":"Arrival"}]})");
    // The link to the third chapter's id comes out as index 2, counted from zero like the order
    // field.
    EXPECT_EQ(tool_context(*library, book, "threads"),
              "{" + chapters + R"(,"threads":[{"id":"t1","linkedChapterIndexes":[2],"status":"open","title":"Spice"}]})");
    // No source index has been saved for this book, so entities is an empty array and not an
    // error.
    EXPECT_EQ(tool_context(*library, book, "graph"), "{" + chapters + R"(,"entities":[]})");
    // Input names are case-sensitive, and an unknown one is refused instead of giving a snapshot
    // without extras.
    EXPECT_EQ(failure([&] { tool_context(*library, book, "Graph"); }), "Unknown measurement input.");
    EXPECT_EQ(failure([&] { tool_context(*library, "missing", "chapters"); }), "That book isn't in your library anymore.");
}

TEST_F(CustomToolContextTest, EstablishedEntitiesAreThoseSomeChapterStillConfirms) {
    const std::string book = add_book({{"A", "<p>Elara came. The red door.</p>", 0},
                                       {"B", "<p>Nobody.</p>", 0},
                                       {"C", "<p>Elara left by the red door.</p>", 0}});
    const auto ids = chapter_ids(book);
    {
        // The lock is held only within this block, because established_entities works on the
        // connection. It is released before tool_context below, which is given the library itself.
        auto lock = library->lock();
        EXPECT_EQ(story_ai::established_entities(lock.connection(), book).dump(), "[]");
        // Quotes count only while their chapter still contains them. "gone quote" is not in A,
        // "deleted" is no chapter of this book, and Ghost's sole quote is missing from B, so Ghost
        // disappears. Elara is confirmed in A and C, hence positions 0 and 2.
        store::set_setting(lock.connection(), "ai.graph.sources:" + book,
                           R"({"character:elara":{"name":"Elara","kind":"character","chapters":{")" + ids[0] +
                               R"(":["Elara","The red door","gone quote"],")" + ids[2] + R"(":["Elara","red door"],"deleted":["Elara"]}},)" +
                               R"("item:ghost":{"name":"Ghost","kind":"item","chapters":{")" + ids[1] + R"(":["Ghost"]}}})");
        EXPECT_EQ(story_ai::established_entities(lock.connection(), book).dump(),
                  R"([{"factCount":2,"firstChapter":0,"kind":"character","lastChapter":2,"name":"Elara"}])");
        // An entry without kind or chapters makes the whole index unreadable. The caller gets an
        // error, not an empty list that would look like a book without entities.
        store::set_setting(lock.connection(), "ai.graph.sources:" + book, R"({"x":{"name":"X"}})");
    }
    EXPECT_EQ(failure([&] { tool_context(*library, book, "graph"); }), "The source index could not be read.");
}

}  // namespace
}  // namespace quenbar::custom_tools
