// What a report request reads of the manuscript: the spread of chapters, the excerpt each
// one contributes, and the record of what was sent.

#include <gtest/gtest.h>

#include "ai/ai_reports/excerpt.h"
#include "ai/ai_reports/input.h"
#include "ai/ai_reports/render_prompt.h"
#include "support/report_book.h"

namespace quenbar::ai_reports {
namespace {

using input::excerpt;
using safe_json::Value;

// Each character is one ASCII byte with no spaces between, so byte offsets in the expected strings
// equal character counts. A shorter run is a prefix of a longer one with the same first character,
// which lets letters(1400) stand for the opening of letters(3000).
std::string letters(std::size_t n, char first = 'a') {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(first + i % 26);
    return out;
}

// The number after each word makes every word distinct, so a cut that is off by one word shows in
// the comparison. There is no space before the first word or after the last.
std::string words(std::size_t n, const std::string& word = "word") {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + word + std::to_string(i);
    return out;
}

TEST(AiReportInput, SpreadIndicesKeepFirstAndLast) {
    struct Case {
        std::size_t count, n;
        std::vector<std::size_t> expected;
    };
    // With n of at least 2 and below count, the picks follow i * (count - 1) / (n - 1): ten
    // chapters and four picks give 0, 3, 6, 9. An n above count yields each index once, an n of 0
    // acts like 1, and a count of 0 yields nothing.
    for (const Case& c : std::vector<Case>{{10, 4, {0, 3, 6, 9}},
                                           {7, 3, {0, 3, 6}},
                                           {3, 5, {0, 1, 2}},
                                           {0, 3, {}},
                                           {5, 1, {0}},
                                           {5, 0, {0}}})
        EXPECT_EQ(spread_indices(c.count, c.n), c.expected) << c.count << "," << c.n;
    // Positions are rounded down: the fourth pick is 3 * 99 / 31 = 9.58, giving 9, and the seventh
    // is 6 * 99 / 31 = 19.16, giving 19.
    const auto hundred = spread_indices(100, 32);
    ASSERT_EQ(hundred.size(), 32u);
    EXPECT_EQ(std::vector<std::size_t>(hundred.begin(), hundred.begin() + 7), (std::vector<std::size_t>{0, 3, 6, 9, 12, 15, 19}));
    EXPECT_EQ(hundred.back(), 99u);
}

TEST(AiReportInput, ExcerptCutsAndRescales) {
    const std::string thousand = letters(1000);
    // The limit of 625 includes the five-character " […] " marker. That leaves 620 characters, and
    // equal requests of 900 share them as 310 and 310.
    const auto both = excerpt(thousand, 900, 900, 625);
    EXPECT_EQ(both.source, "Opening and closing");
    EXPECT_EQ(both.text, thousand.substr(0, 310) + " […] " + thousand.substr(690));

    const std::string long_text = letters(20000);
    // The two requests add up to exactly 625, but the marker still has to fit, so they are scaled
    // to 620. The opening gets 416 * 620 / 625 rounded down, 412, and the closing takes the
    // remaining 208.
    const auto chapter32 = excerpt(long_text, 416, 209, 625);
    EXPECT_EQ(chapter32.text, long_text.substr(0, 412) + " […] " + long_text.substr(20000 - 208));

    const auto whole = excerpt("Three small words", 6000, 3000, 9000);
    EXPECT_EQ(whole.source, "Full text");
    EXPECT_EQ(whole.words, 3u);
    EXPECT_EQ(excerpt("", 10, 10, 600).source, "Empty");

    // Cuts count characters, not bytes.
    const auto closing = excerpt("ñandú über", 0, 4, 600);
    // "über" is four characters but five bytes, so a cut of four bytes would start in the middle
    // of the "ü".
    EXPECT_EQ(closing.text, "über");
    EXPECT_EQ(closing.source, "Closing");
    const auto opening = excerpt("ñandú über alles", 5, 0, 600);
    // "ñandú" takes seven bytes, so a cut of five bytes would stop at "ñand".
    EXPECT_EQ(opening.text, "ñandú");
    EXPECT_EQ(opening.source, "Opening");
    // The word count is that of the excerpt, not of the three-word source.
    EXPECT_EQ(opening.words, 1u);
}

TEST(AiReportInput, TransitionWordsTakeWholeWordsAtBothEnds) {
    const std::string text = "  " + words(300);
    // The text is 2,291 characters long and would fit the 9000 limit whole, so it is
    // transitionWords, not the character sizes, that shortens it.
    const auto cut = input::sample_excerpt(text, Value::parse(R"({"transitionWords":80})"), 6000, 3000, 9000);
    EXPECT_EQ(cut.source, "Opening and closing");
    // Whitespace next to the cuts is kept: the two leading spaces, the space after the 80th word,
    // and the space before word220. The closing part is what follows the first 220 words, which is
    // word220 to word299.
    EXPECT_EQ(cut.text, "  " + words(80) + " " + " […] " + words(300).substr(words(220).size()));
    EXPECT_EQ(cut.words, 160u);
    // A text shorter than the word counts is sent whole.
    EXPECT_EQ(input::sample_excerpt(words(50), Value::parse(R"({"transitionWords":80})"), 6000, 3000, 9000).source,
              "Full text");
}

// GoogleTest builds a new fixture for each test, so each one starts with its own book and adds the
// chapters it needs.
class ReportSourceTest : public ::testing::Test {
protected:
    input::ReportSource load(uint64_t limit = 32, bool first_two = false) {
        auto lock = book.library->lock();
        return input::load_chapters(lock.connection(), book.book, limit, first_two);
    }
    // Loads the chapters as the entry asks, then renders. The template affects loading too: a
    // {{secondChapter}} in the prompt switches to the first two chapters, and a missing
    // chapters.limit means 32. render_prompt writes what was sent into the source it is given, so
    // the source is returned only after rendering.
    input::ReportSource render(const std::string& entry_json, input::RenderedPrompt* out = nullptr) {
        const Value entry = Value::parse(entry_json);
        const auto* limit = entry.contains("chapters") ? &entry["chapters"] : nullptr;
        auto source = load(limit && limit->contains("limit") ? (*limit)["limit"].get<uint64_t>() : 32,
                           entry.value("prompt", "").find("{{secondChapter}}") != std::string::npos);
        auto rendered = input::render_prompt(source, entry);
        if (out) *out = std::move(rendered);
        return source;
    }
    testing::ReportBook book;
};

TEST_F(ReportSourceTest, BookWithoutChaptersSendsBookDetailsOnly) {
    auto source = render(R"({"prompt":"{{chapterSnippets}}"})");
    EXPECT_TRUE(source.chapters.empty());
    EXPECT_TRUE(source.input.chapters.empty());
    EXPECT_EQ(source.input.summary, "Book details only. No chapter prose supplied.");
    // The revision has its full 64 characters even when there is no chapter to cover.
    EXPECT_EQ(source.input.revision.size(), 64u);
}

TEST_F(ReportSourceTest, ChapterLimitSpreadsTheSample) {
    // Numbering the ids from c100 keeps their text order the same as the order of positions.
    for (int i = 0; i < 100; ++i) book.chapter("c" + std::to_string(100 + i), i, "T", "Text", 1);
    struct Case {
        uint64_t limit;
        std::size_t sampled;
    };
    // The requested limit is held between 1 and 40: 0 still samples one chapter, and 50 samples
    // 40.
    for (const Case& c : {Case{32, 32}, Case{0, 1}, Case{50, 40}}) {
        const auto source = load(c.limit);
        ASSERT_EQ(source.chapters.size(), c.sampled) << c.limit;
        EXPECT_EQ(source.chapters.front().number, 1u);
        // A sample of one holds just the first chapter, so its last element is not chapter 100.
        if (c.sampled > 1) {
            EXPECT_EQ(source.chapters.back().number, 100u);
        }
        // The record and the totals cover the whole book, whatever the sample size: 100 entries
        // and 100 chapters of one word each.
        EXPECT_EQ(source.input.chapters.size(), 100u);
        EXPECT_EQ(source.chapterCount, 100u);
        EXPECT_EQ(source.totalWords, 100u);
    }
}

TEST_F(ReportSourceTest, TemplateDecidesHowChaptersAreSent) {
    book.chapter("c1", 0, "Arrival", "The tide came in over the salt flats.", 8, "Mara arrives.");
    book.chapter("c2", 1, "Ledger", "She counted the sacks twice.", 5, "   ");
    struct Case {
        const char* entry;
        std::vector<std::string> sources;
        std::vector<uint64_t> words;
        std::string coverage;
    };
    // Chapters are sent when the prompt or the system text has a placeholder that reads them, or
    // when cachedIndex is true, even if no placeholder is present. In the synopsis case the first
    // chapter goes as its summary and adds no manuscript words, so coverage is 5 of 13 and the
    // input is marked partial.
    const std::vector<Case> cases = {
        {R"({"prompt":"Nothing to read."})", {"Skipped", "Skipped"}, {0, 0},
         "Book details only. No chapter prose supplied."},
        {R"({"prompt":"{{chapterSnippets}}"})", {"Full text", "Full text"}, {8, 5},
         "2 of 2 chapters · about 13 of 13 manuscript words"},
        // A blank summary falls through to the prose.
        {R"({"prompt":"{{synopsis}}"})", {"Summary", "Full text"}, {0, 5},
         "2 of 2 chapters · about 5 of 13 manuscript words · 1 via summary · Partial input"},
        {R"({"system":"{{evidence}}","cachedIndex":false})", {"Full text", "Full text"}, {8, 5},
         "2 of 2 chapters · about 13 of 13 manuscript words"},
        {R"({"prompt":"none","cachedIndex":true})", {"Full text", "Full text"}, {8, 5},
         "2 of 2 chapters · about 13 of 13 manuscript words"},
    };
    for (const Case& c : cases) {
        input::RenderedPrompt rendered;
        const auto source = render(c.entry, &rendered);
        ASSERT_EQ(source.input.chapters.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(source.input.chapters[i].source, c.sources[i]) << c.entry;
            EXPECT_EQ(source.input.chapters[i].words, c.words[i]) << c.entry;
            // excerptIndex ties a record to its excerpt and is set just for chapters that were
            // sent, which is how a skipped chapter is told apart.
            EXPECT_EQ(source.input.chapters[i].excerptIndex.has_value(), c.sources[i] != "Skipped") << c.entry;
        }
        EXPECT_EQ(source.input.summary, c.coverage) << c.entry;
        EXPECT_EQ(rendered.excerpts.size(), 2u) << "every sampled chapter has an excerpt, empty or not";
    }
}

TEST_F(ReportSourceTest, PositionalReportsReadOnlyTheOpenings) {
    book.chapter("c1", 0, "Prologue", letters(3000), 1);
    book.chapter("c2", 1, "One", letters(3000, 'b'), 1);
    book.chapter("c3", 2, "Two", letters(3000, 'c'), 1);
    input::RenderedPrompt rendered;
    // {{firstText}} takes 1400 characters of the first chapter and {{secondChapter}} takes 500 of
    // the second, each from the start. The third chapter is not loaded, yet it keeps a record
    // marked as skipped.
    const auto source = render(R"({"prompt":"{{firstTitle}} {{firstText}} {{secondChapter}}"})", &rendered);
    ASSERT_EQ(source.chapters.size(), 2u);
    EXPECT_EQ(rendered.excerpts[0].excerpt, letters(1400));
    EXPECT_EQ(rendered.excerpts[1].excerpt, letters(500, 'b'));
    EXPECT_EQ(source.input.chapters[0].source, "Opening");
    EXPECT_EQ(source.input.chapters[1].source, "Opening");
    EXPECT_EQ(source.input.chapters[2].source, "Skipped");
    EXPECT_EQ(rendered.values.at("secondChapter"), "One\n" + letters(500, 'b'));
    // The last title comes from the loaded chapters, so here it is the second chapter's and not
    // the book's final one.
    EXPECT_EQ(rendered.values.at("lastTitle"), "One");
}

TEST_F(ReportSourceTest, ChaptersSharingAPositionUpdateTheFirstRecord) {
    book.chapter("b", 0, "Second by id", "Beta text here.", 3);
    book.chapter("a", 0, "First by id", "Alpha text.", 2);
    input::RenderedPrompt rendered;
    const auto source = render(R"({"prompt":"{{chapterIds}} {{chapterSnippets}}"})", &rendered);
    // Chapters at the same position are ordered by id, not by insertion, so "a" comes first
    // although "b" was added before it.
    EXPECT_EQ(rendered.values.at("chapterIds"), "a, b");
    ASSERT_EQ(source.input.chapters.size(), 2u);
    EXPECT_EQ(source.input.chapters[0].source, "Full text");
    // Both excerpts match the first record by position. The second one is written last and leaves
    // its index 1 there, while the second record stays untouched.
    EXPECT_EQ(source.input.chapters[0].excerptIndex, 1u);
    EXPECT_EQ(source.input.chapters[1].source, "Skipped");
}

TEST_F(ReportSourceTest, RevisionFollowsEveryChapterAndTheExcerpts) {
    for (int i = 0; i < 5; ++i) book.chapter("c" + std::to_string(i), i, "T", "Text " + std::to_string(i), 2);
    // A limit of 2 over five chapters samples indices 0 and 4, which leaves c2 out.
    const char* entry = R"({"prompt":"{{chapterSnippets}}","chapters":{"limit":2}})";
    const auto first = render(entry);
    EXPECT_EQ(render(entry).input.revision, first.input.revision);
    // Chapter 2 is not sampled, yet its edit changes the fingerprint.
    book.sql("UPDATE chapter SET content_html = '<p>Edited</p>' WHERE id = 'c2'");
    const auto edited = render(entry);
    EXPECT_NE(edited.input.revision, first.input.revision);
    // Putting the old text back restores the first revision, so it depends on content and not on
    // how many edits were made.
    book.sql("UPDATE chapter SET content_html = '<p>Text 2</p>' WHERE id = 'c2'");
    EXPECT_EQ(render(entry).input.revision, first.input.revision);
    // The summary counts as well, although this prompt does not use summaries and c2 is not
    // sampled.
    book.sql("UPDATE chapter SET summary = 'A summary' WHERE id = 'c2'");
    EXPECT_NE(render(entry).input.revision, first.input.revision);
}

TEST_F(ReportSourceTest, BibleDigestAndKnownCharacters) {
    book.chapter("c1", 0, "T", "Text", 1);
    int n = 0;
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"Mara", "character"}, {"Ardent", "location"}, {"Bren", "character"}})
        book.sql("INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, 1, 1)",
                 {"e" + std::to_string(n++), book.book, type, name, "{\"role\":\"" + letters(400) + "\"}"});
    // Loading alone fills these fields; no template has to be rendered. Entries are sorted by name
    // across types, and the list of known characters leaves out the location.
    const auto source = load();
    EXPECT_EQ(source.knownCharacters, "Bren, Mara");
    // The data is cut at 320 characters: nine for the opening {"role":" and 311 letters. The
    // closing quote and brace are lost, so the digest does not hold complete JSON.
    const std::string data = ("{\"role\":\"" + letters(400)).substr(0, 320);
    EXPECT_EQ(source.bible, "Ardent (location): " + data + "\nBren (character): " + data + "\nMara (character): " + data);
}

}  // namespace
}  // namespace quenbar::ai_reports
