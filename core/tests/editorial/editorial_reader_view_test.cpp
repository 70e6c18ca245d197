/*
 * Tests what the reading view is given: a chapter with its highlighted findings, passages made
 * from a selection, search results and the remembered reading position. Selections and search hits
 * are both expressed as a quote plus an occurrence number, and the tests send these through
 * locate_evidence to prove that they lead back to the same text. Highlights and positions also
 * depend on the client version, so tests change the revision or a finding's status in the library
 * and open the view again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editorial/reader_view.h"
#include "store/settings.h"
#include "support/failure.h"
#include "support/findings_library.h"

namespace quenbar::editorial::reader {
namespace {

using testing::failure;

struct ReaderViewTest : ::testing::Test {
    testing::EditorialLibrary lib;

    std::string take_in(const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters) {
        return lib.take_in("Reader", testing::paragraphs_chapters(chapters));
    }
    // Finds a chapter by its place in the book, counted from 0, since ids are made when the book
    // is taken in. The cut to 36 characters drops the newline after the id.
    std::string chapter(const std::string& book, int position) const {
        return lib.sql("SELECT id FROM chapter WHERE project_id='" + book + "' ORDER BY position LIMIT 1 OFFSET " +
                       std::to_string(position))
            .substr(0, 36);
    }
    ManuscriptSearchResults search(const std::string& book, const std::string& query, bool match_case = false,
                                   bool whole_word = false) {
        return find_in_manuscript(*lib.library, book, query, match_case, whole_word);
    }
};

TEST_F(ReaderViewTest, HighlightsOnlyCurrentFindingsThatAnchorHere) {
    testing::FindingsLibrary f;
    const auto add = [&](const std::string& key, const std::string& category, std::vector<Evidence> evidence) {
        // The key serves as the title as well, so that a finding can be told from the others by
        // its name.
        return f.add(key, key, category, Severity::minor, std::move(evidence));
    };
    // One of the two quotes can be placed, which is enough to highlight the finding and keep it
    // out of the unanchored list.
    const std::string both = add("both", "other", {f.in_one("colour grey again"), f.in_one("not in the text")});
    const std::string lost = add("lost", "style", {f.in_one("nowhere at all")});
    // Evidence in both chapters makes this finding appear in each of them, with only the spans of
    // the chapter that is open.
    const std::string style = add("style", "style", {f.in_one("colour grey."), f.in_two("red")});
    const std::string elsewhere = add("elsewhere", "timeline", {f.in_two("door")});
    const std::string older = add("older", "timeline", {f.in_one("The colour")});
    const std::string again = add("again", "timeline", {f.in_one("The colour")});
    // These two quote words that are in the chapter, so only their state keeps them out: one was
    // last seen in an earlier revision, the other waits for a recheck.
    f.set(older, "last_seen_revision=0");
    f.set(again, "status='recheck'");

    const ReaderChapter one = open_reader(*f.lib.library, f.book, f.one);
    EXPECT_EQ(one.title, "One");
    EXPECT_EQ(one.wordsLabel, "7 words");
    EXPECT_FALSE(one.previousId);
    EXPECT_EQ(one.nextId, f.two);
    ASSERT_EQ(one.highlights.size(), 2u);
    // Highlights do not follow the text: this one starts at 21 and still comes before the one at
    // 4. They are in the order in which the findings were added.
    EXPECT_EQ(one.highlights[0].findingId, both);
    EXPECT_EQ(one.highlights[0].spans, (std::vector<TextSpan>{{0, 21, 38}}));
    EXPECT_EQ(one.highlights[1].findingId, style);
    EXPECT_EQ(one.highlights[1].spans, (std::vector<TextSpan>{{0, 4, 16}}));
    EXPECT_EQ(one.unanchored, std::vector<std::string>{lost});
    EXPECT_EQ(one.groupsPresent, (std::vector<FindingGroup>{FindingGroup::other, FindingGroup::style}));

    const ReaderChapter two = open_reader(*f.lib.library, f.book, f.two);
    EXPECT_EQ(two.previousId, f.one);
    EXPECT_FALSE(two.nextId);
    // The timeline category is shown under the continuity group.
    EXPECT_EQ(two.groupsPresent, (std::vector<FindingGroup>{FindingGroup::style, FindingGroup::continuity}));
    EXPECT_NE(std::find_if(two.highlights.begin(), two.highlights.end(),
                           [&](const auto& h) { return h.findingId == elsewhere; }),
              two.highlights.end());
}

TEST_F(ReaderViewTest, RefusalsOfTheChapterOperations) {
    const std::string book = take_in({{"One", {"Text."}}});
    const std::string other = take_in({{"Else", {"Other text."}}});
    const std::string foreign = chapter(other, 0);
    const std::string mine = chapter(book, 0);
    // A chapter of another book and an id that exists nowhere get different messages. The first
    // case pairs an unknown book with a chapter that does exist, so the book is what is reported.
    // Each call is wrapped in a function so that it runs inside failure, which hands back the
    // message.
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"Manuscript not found.", [&] { open_reader(*lib.library, "none", mine); }},
        {"Manuscript not found.", [&] { search("none", "x"); }},
        {"Manuscript not found.", [&] { reading_state(*lib.library, "none"); }},
        {"Chapter not found in this manuscript.", [&] { open_reader(*lib.library, book, foreign); }},
        {"Chapter not found in this manuscript.", [&] { locate_evidence(*lib.library, book, foreign, "Other", {}); }},
        {"Chapter not found in this manuscript.", [&] { move_selection(*lib.library, book, foreign, {0, 0}, {0, 3}); }},
        {"Chapter not found in this manuscript.", [&] { set_reading_position(*lib.library, book, {foreign, 1}); }},
        {"That chapter isn't in this book anymore.", [&] { open_reader(*lib.library, book, "gone"); }},
    };
    for (const auto& [message, call] : cases) EXPECT_EQ(failure(call), message);
    // A query the pattern engine cannot hold is refused with the engine's words.
    const std::string refusal = failure([&] { search(book, std::string(70000, 'a')); });
    // The text "no failure" does not contain "pattern" either, so the second check alone would
    // also accept a search that went through.
    EXPECT_NE(refusal, "no failure");
    EXPECT_EQ(refusal.find("pattern"), std::string::npos) << refusal;
}

TEST_F(ReaderViewTest, SelectionsBecomePassagesThatLocateBack) {
    const std::string book = take_in({{"One", {"Fog lay low.", "Fog lay low again, then Fog."}}});
    const std::string id = chapter(book, 0);
    const auto select = [&](TextRange from, TextRange to) { return move_selection(*lib.library, book, id, from, to); };
    // A TextRange serves here as a single point: start holds the block and end the offset within
    // it.
    struct Case {
        TextRange from, to;
        std::optional<Passage> passage;
    };
    // The blocks are 12 and 28 units long. The first selection takes "lay low." from one and "Fog"
    // from the other, joined by one space, and gives the same passage when drawn backwards. The
    // occurrence is 1 where the first block already has the words. Selections without a visible
    // character give nothing, and a point in block 3, which does not exist, is no error.
    const std::vector<Case> cases{
        {{0, 4}, {1, 3}, Passage{id, "lay low. Fog", 0}},
        {{1, 3}, {0, 4}, Passage{id, "lay low. Fog", 0}},   // backwards
        {{1, 0}, {1, 11}, Passage{id, "Fog lay low", 1}},   // the same words earlier in the chapter
        {{0, 3}, {0, 4}, std::nullopt},                     // only a space
        {{0, 12}, {1, 0}, std::nullopt},                    // between blocks
        {{1, 28}, {3, 0}, std::nullopt},                    // past the text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(select(c.from, c.to), c.passage) << c.from.start << ":" << c.from.end;
        if (!c.passage) continue;
        const auto spans = locate_evidence(*lib.library, book, id, c.passage->quote, c.passage->occurrence);
        ASSERT_FALSE(spans.empty());
        // The occurrence number must lead back to the selected place and not just to equal words:
        // only the passage with occurrence 1 begins in the second block.
        EXPECT_EQ(spans.front().block, c.passage->occurrence == 1 ? 1u : 0u);
    }
    EXPECT_TRUE(locate_evidence(*lib.library, book, id, "Fog lay", std::nullopt).empty());  // not unique

    // A single run of 2001 letters tests the length limit on both sides: all of it is refused,
    // 2000 units are still accepted.
    const std::string two = take_in({{"Long", {std::string(2001, 'x')}}});
    const std::string long_id = chapter(two, 0);
    EXPECT_FALSE(move_selection(*lib.library, two, long_id, {0, 0}, {0, 2001}));
    EXPECT_EQ(move_selection(*lib.library, two, long_id, {0, 0}, {0, 2000})->quote.size(), 2000u);
}

TEST_F(ReaderViewTest, SearchCasesAndWholeWords) {
    const std::string book = take_in({{"One", {"The cat sat. the end; then The cat's concatenate cat_food cat."}},
                                      {"Two", {"Élan and élan, \xF0\x9F\x98\x80 cat (a+b)?"}}});
    struct Case {
        std::string query;
        bool match_case, whole_word;
        uint32_t count;
        // The occurrence counts exact copies of the quote as it is written in its own chapter, so
        // "The" and "the" are numbered apart and the count starts again in the next chapter.
        std::vector<std::pair<std::string, uint32_t>> hits;  // quote and occurrence
    };
    // Whole words leave out "then", "concatenate" and "cat_food" but accept "cat's", as an
    // underscore belongs to a word and an apostrophe does not. The skipped places still use up
    // numbers: "cat" goes from 1 to 4, because locate_evidence counts those too. White space in
    // the query is trimmed and collapsed, accented letters are matched without regard to case, and
    // "(a+b)?" is taken literally. A blank query finds nothing.
    const std::vector<Case> cases{
        {"the", false, false, 4, {{"The", 0}, {"the", 0}, {"the", 1}, {"The", 1}}},
        {"the", true, false, 2, {{"the", 0}, {"the", 1}}},
        {"the", false, true, 3, {{"The", 0}, {"the", 0}, {"The", 1}}},
        {"cat", false, true, 4, {{"cat", 0}, {"cat", 1}, {"cat", 4}, {"cat", 0}}},
        {"  The \t cat ", true, false, 2, {{"The cat", 0}, {"The cat", 1}}},
        {"élan", false, false, 2, {{"Élan", 0}, {"élan", 0}}},
        {"(a+b)?", false, false, 1, {{"(a+b)?", 0}}},
        {"dog", false, false, 0, {}},
        {"   ", false, false, 0, {}},
    };
    for (const auto& c : cases) {
        const auto results = search(book, c.query, c.match_case, c.whole_word);
        EXPECT_EQ(results.count, c.count) << c.query;
        std::vector<std::pair<std::string, uint32_t>> hits;
        for (const auto& hit : results.hits) hits.emplace_back(hit.quote, hit.occurrence);
        EXPECT_EQ(hits, c.hits) << c.query;
        EXPECT_FALSE(results.capped);
    }
    EXPECT_EQ(search(book, "sat").countLabel, "1 match");
    EXPECT_EQ(search(book, "dog").countLabel, "0 matches");
    // Every hit locates back to the text it shows.
    for (const auto& hit : search(book, "the").hits) {
        const auto spans = locate_evidence(*lib.library, book, hit.chapterId, hit.quote, hit.occurrence);
        EXPECT_EQ(spans.size(), 1u) << hit.quote << hit.occurrence;
    }
    // The last hit is in the second chapter. Its context reaches both ends of the text, so there
    // is no ellipsis, and the emoji before it comes through whole.
    const auto emoji = search(book, "cat", true, true).hits.back();
    EXPECT_EQ(emoji.chapterTitle, "Two");
    EXPECT_EQ(emoji.before, "Élan and élan, \xF0\x9F\x98\x80 ");
    EXPECT_EQ(emoji.after, " (a+b)?");
}

TEST_F(ReaderViewTest, SearchCapsHitsAndCutsContextsAtSpaces) {
    std::string many;
    // 600 matches go over the limit of 500 hits, while the 500 in the next chapter just meet it
    // and must not be reported as capped.
    for (int i = 0; i < 600; ++i) many += "word ";
    std::string five;
    for (int i = 0; i < 500; ++i) five += "term ";
    // Words of 9 letters and a space: a context of 65 to 95 units ends at one of the spaces.
    std::string side;
    for (int i = 0; i < 20; ++i) side += "abcdefghi ";
    const std::string book = take_in({{"Many", {many}}, {"Five", {five}}, {"Sides", {side + "needle " + side}}});

    const auto capped = search(book, "word");
    // Counting goes on after the list is full, so the count and its label give the true total
    // while only the first 500 hits are returned.
    EXPECT_EQ(capped.count, 600u);
    EXPECT_EQ(capped.hits.size(), 500u);
    EXPECT_TRUE(capped.capped);
    EXPECT_EQ(capped.countLabel, "600 matches");
    // Occurrences start at 0, so the 500th hit has number 499.
    EXPECT_EQ(capped.hits.back().occurrence, 499u);
    EXPECT_FALSE(search(book, "term").capped);
    EXPECT_EQ(search(book, "term").hits.size(), 500u);

    const auto first = search(book, "word").hits.front();
    // Nothing stands before the first word, so there is no context and no ellipsis on that side;
    // the other side is cut and has one.
    EXPECT_EQ(first.before, "");
    EXPECT_TRUE(first.after.starts_with(" word"));
    EXPECT_TRUE(first.after.ends_with("\u2026"));
    const auto last = search(book, "term").hits.back();
    // The text ends with a space after the last word, and that space is not shown as context.
    EXPECT_EQ(last.after, "");
    EXPECT_TRUE(last.before.starts_with("\u2026"));

    // Each side has 200 units, more than a context can hold, so both are cut.
    const auto middle = search(book, "needle").hits.at(0);
    // The space nearest the match beyond 65 units: seven words of ten units on each side.
    std::string before, after;
    for (int i = 0; i < 7; ++i) {
        before += "abcdefghi ";
        after += " abcdefghi";
    }
    // The cut falls at 70 units, the first space past 65. The space next to the needle is kept on
    // both sides, and the one at the cut gives way to the ellipsis.
    EXPECT_EQ(middle.before, "\u2026" + before);
    EXPECT_EQ(middle.after, after + "\u2026");
}

TEST_F(ReaderViewTest, ReadingPositionBelongsToOneClientVersion) {
    testing::FindingsLibrary f;
    auto& library = *f.lib.library;
    EXPECT_FALSE(reading_state(library, f.book));
    set_reading_position(library, f.book, {f.two, 120.5});
    // Pins the stored form, since positions saved earlier must stay readable: the key holds the
    // book id, and the value carries the revision the position was set in. The newline comes from
    // the query helper.
    EXPECT_EQ(f.lib.sql("SELECT value FROM app_setting WHERE key='editorial_reading:" + f.book + "'"),
              "{\"chapterId\":\"" + f.two + "\",\"revision\":1,\"top\":120.5}\n");
    EXPECT_EQ(reading_state(library, f.book), (ReadingPosition{f.two, 120.5}));
    // Scroll positions that are negative or not finite are saved as 0; the chapter is still
    // remembered.
    for (const double top : {-4.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        set_reading_position(library, f.book, {f.one, top});
        EXPECT_EQ(reading_state(library, f.book)->top, 0.0);
    }
    // Writes a value past set_reading_position, which would not produce such text. The lock ends
    // with the function, before reading_state is called with the library.
    const auto stored = [&](const std::string& value) {
        auto lock = library.lock();
        store::set_setting(lock.connection(), "editorial_reading:" + f.book, value);
    };
    // Each of these makes the whole position unusable: broken JSON, an id that is a number, a
    // negative revision, a revision written as 1.0 although it equals 1, and a chapter that does
    // not exist.
    const std::vector<std::string> damaged{
        "not json",
        "{\"chapterId\":7,\"revision\":1,\"top\":1}",
        "{\"chapterId\":\"" + f.one + "\",\"revision\":-1,\"top\":1}",
        "{\"chapterId\":\"" + f.one + "\",\"revision\":1.0,\"top\":1}",
        "{\"chapterId\":\"gone\",\"revision\":1,\"top\":1}",
    };
    for (const auto& value : damaged) {
        stored(value);
        EXPECT_FALSE(reading_state(library, f.book)) << value;
    }
    // A bad top is less serious than a bad chapter or revision: the chapter is kept and opened at
    // 0.
    stored("{\"chapterId\":\"" + f.one + "\",\"revision\":1,\"top\":\"high\"}");
    EXPECT_EQ(reading_state(library, f.book), (ReadingPosition{f.one, 0.0}));
    // A position from before the next client version is not restored.
    set_reading_position(library, f.book, {f.two, 30});
    f.new_version(1);
    EXPECT_FALSE(reading_state(library, f.book));
    // The chapter id is asked for again after the new version, and a position saved now is
    // restored as before.
    const std::string now = f.chapter_id(1);
    set_reading_position(library, f.book, {now, 30});
    EXPECT_EQ(reading_state(library, f.book), (ReadingPosition{now, 30}));
}

}  // namespace
}  // namespace quenbar::editorial::reader
