// Keyword search across a book: matching, counting, excerpts, ranking, grouping and filters.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/document.h"
#include "text/editor_text.h"
#include "localization/localization.h"
#include "shared/patterns.h"
#include "search/search.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "store/library.h"
#include "support/failure.h"

namespace quenbar::search {
namespace {

using testing::failure;

// Holds one book in an in-memory library. The helpers insert rows directly with SQL and return the
// new ids, from which tests build the expected hit ids, such as "manuscript:ch0".
class SearchTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book = "book";
    int next_position = 0;
    // Chapters, cards and entries share this counter, so an id's number depends on everything
    // inserted before it: a card added after one chapter is card1.
    int next_id = 0;

    void SetUp() override { run("INSERT INTO project (id, title, created_at, updated_at) VALUES ('book', 'B', 1, 1)"); }

    void run(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }

    // The act is a raw SQL parameter and not a number, so a test can store text in that column.
    std::string chapter(const std::string& title, const std::string& html, const std::string& notes = "",
                        std::optional<std::string> summary = std::nullopt, const std::string& status = "draft",
                        store::Param act = 1) {
        const std::string id = "ch" + std::to_string(next_id++);
        run("INSERT INTO chapter (id, project_id, title, position, content_html, created_at, updated_at, notes, "
            "summary, status, act) VALUES (?1, 'book', ?2, ?3, ?4, 1, 1, ?5, ?6, ?7, ?8)",
            {id, title, next_position++, html, notes, summary, status, act});
        return id;
    }

    // `next_id` has already been raised when it is passed as the position, so cards are placed in
    // the order they are created.
    std::string card(const std::string& title, std::optional<std::string> chapter_id = std::nullopt,
                     const std::string& pov = "", const std::string& date = "", const std::string& tags = "[]") {
        const std::string id = "card" + std::to_string(next_id++);
        run("INSERT INTO outline_card (id, project_id, title, pov_character, story_date, tags, position, chapter_id) "
            "VALUES (?1, 'book', ?2, ?3, ?4, ?5, ?6, ?7)",
            {id, title, pov, date, tags, next_id, chapter_id});
        return id;
    }

    // The data is stored as the JSON text given, so tests can nest values as deeply as they need.
    std::string entry(const std::string& type, const std::string& name, const std::string& data) {
        const std::string id = "entry" + std::to_string(next_id++);
        run("INSERT INTO story_bible_entry (id, project_id, type, name, data, created_at, updated_at) "
            "VALUES (?1, 'book', ?2, ?3, ?4, 1, 1)",
            {id, type, name, data});
        return id;
    }

    SearchResults search(const std::string& query, const SearchFilters& filters = {},
                         const std::optional<LiveChapter>& live = std::nullopt) {
        return search_project(*library, book, query, filters, live);
    }

    // The best hit, or an empty one with a failure when nothing matched.
    SearchHit top(const std::string& query) {
        const SearchResults results = search(query);
        if (results.groups.empty()) {
            // Records the failure and returns an empty hit, where indexing the empty list of
            // groups would be undefined behaviour.
            ADD_FAILURE() << "no hit for " << query;
            return {};
        }
        return results.groups[0].hits[0];
    }

    // Every hit id in rank order across the groups.
    static std::vector<std::string> hit_ids(const SearchResults& results) {
        std::vector<std::string> ids;
        for (const auto& group : results.groups)
            for (const auto& hit : group.hits) ids.push_back(hit.id);
        return ids;
    }
};

std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Length is judged after trimming and in characters, not bytes: " é " is one character although it
// takes two bytes in UTF-8. Such a query gives a prompt with the number of chapters, and the
// message for a search without matches stays unset.
TEST_F(SearchTest, AQueryUnderTwoCharactersOnlyPrompts) {
    chapter("One", "<p>a</p>");
    chapter("Two", "<p>b</p>");
    for (const std::string query : {"a", "   ", " é ", ""}) {
        const SearchResults results = search(query);
        EXPECT_TRUE(results.groups.empty()) << query;
        EXPECT_EQ(results.prompt, "Search across all 2 chapters and planning data") << query;
        EXPECT_FALSE(results.empty) << query;
    }
    // A letter with a combining accent is two characters, so it searches.
    chapter("Three", "<p>e\u0301t\u00e9</p>");
    const SearchResults accented = search("e\u0301");
    EXPECT_FALSE(accented.prompt);
    // The combining form is found only where the text uses it; the precomposed é in the same word
    // is not what matches.
    EXPECT_EQ(hit_ids(accented), std::vector<std::string>{"manuscript:ch2"});
}

// The language is set for the whole process, so both searches run while it is Arabic and their
// results are inspected afterwards.
TEST_F(SearchTest, InArabicTheCountsTakeTheInterfaceDigits) {
    chapter("One", "<p>the lantern and the lamp</p>");
    chapter("Two", "<p>nothing here</p>");
    localization::set_language("ar");
    const SearchResults prompt = search("a");
    const SearchResults found = search("the");
    // Must come before the assertion below. A failed ASSERT leaves the test at once, and later
    // tests would then run with Arabic digits.
    localization::set_language("en");
    ASSERT_EQ(found.groups.size(), 1u);
    // The words stay English; the figures follow the interface.
    EXPECT_EQ(prompt.prompt, "Search across all \u0662 chapters and planning data");
    EXPECT_EQ(found.groups[0].countLabel, "\u0661 result");
    EXPECT_EQ(found.groups[0].hits[0].matchLabel, "\u00b7 \u0662 matches");
}

// The book is looked up before the query's length is considered, otherwise "x" would get the
// prompt and no error.
TEST_F(SearchTest, AnUnknownBookFailsEvenForAShortQuery) {
    for (const std::string query : {"x", "long query"})
        EXPECT_EQ(failure([&] { search_project(*library, "gone", query, {}, std::nullopt); }),
                  "That book isn't in your library anymore.");
}

// The three matches are "The", the start of "Theatre" and "THE", so a match may begin a longer
// word and case is ignored.
TEST_F(SearchTest, MatchesLiterallyIgnoringCaseInsideWords) {
    const std::string id = chapter("Stage", "<p>The Theatre of THE absurd (1.5*).</p>");
    const SearchResults the = search("the");
    ASSERT_EQ(the.groups.size(), 1u);
    EXPECT_EQ(the.groups[0].hits[0].matchLabel, "· 3 matches");
    EXPECT_EQ(the.groups[0].hits[0].id, "manuscript:" + id);

    // Pattern characters are plain text; accents and case forms stay distinct.
    EXPECT_EQ(search("(1.5*)").groups.size(), 1u);
    // The dot must not stand for any character, or "1.5" in the chapter would not be the only
    // thing this kind of query could reach.
    EXPECT_TRUE(search("1x5").groups.empty());
    chapter("Cafe", "<p>a cafe</p>");
    EXPECT_EQ(search("café").empty, "No matches found.");
    chapter("Greek", "<p>ΣΟΦΙΑ</p>");
    EXPECT_EQ(hit_ids(search("σοφια")).size(), 1u);
}

// A hit in prose starts with a lead over one in notes. One prose match beats 30 in the notes and
// equals 31, at which point the order of discovery decides and the earlier chapter wins.
TEST_F(SearchTest, ProseWithOneMatchOutranksNotesWithThirty) {
    const std::string noted = chapter("Noted", "<p>nothing</p>", repeated("zq ", 30));
    const std::string prose = chapter("Prose", "<p>one zq here</p>");
    const SearchResults results = search("zq");
    EXPECT_EQ(hit_ids(results), (std::vector<std::string>{"manuscript:" + prose, "chapter-note:" + noted}));
    EXPECT_EQ(results.groups[0].title, "Prose");
    EXPECT_EQ(results.groups[1].hits[0].matchLabel, "· 30 matches");

    // With 31 notes matches the scores tie and the hit found first stays first.
    run("UPDATE chapter SET notes=?1 WHERE id=?2", {repeated("zq ", 31), noted});
    EXPECT_EQ(hit_ids(search("zq")), (std::vector<std::string>{"chapter-note:" + noted, "manuscript:" + prose}));
}

// The limit applies to the ranked hits before they are grouped. The 200 places all go to cards, so
// the story-bible entry has no group at all and the label counts only what was kept. Cards with
// equal scores stay in the order they were found.
TEST_F(SearchTest, MoreThanTwoHundredHitsAreCutBeforeGrouping) {
    for (int i = 0; i < 250; ++i) card("Card needle " + std::to_string(i));
    entry("character", "Needle", "{}");
    const SearchResults results = search("needle");
    ASSERT_EQ(results.groups.size(), 1u);
    EXPECT_EQ(results.groups[0].title, "outline");
    EXPECT_EQ(results.groups[0].countLabel, "200 results");
    EXPECT_EQ(results.groups[0].hits.size(), 200u);
    EXPECT_EQ(results.groups[0].hits[0].title, "Card needle 0");
}

// The excerpt may hold 90 UTF-16 units before the match and 110 after it. `highlight` counts units
// within the excerpt, including the leading ellipsis, while `reveal` gives a block and the units
// within that block's own text.
TEST_F(SearchTest, ExcerptsAreCutAroundTheFirstMatch) {
    const std::string before = repeated("a", 200);
    const std::string after = repeated("b", 200);
    chapter("T", "<p>" + before + " needle " + after + "</p>");
    const SearchHit cut = top("needle");
    // The space next to the match uses one unit on each side, leaving 89 letters before it and 109
    // after.
    EXPECT_EQ(cut.excerpt, "…" + repeated("a", 89) + " needle " + repeated("b", 109) + "…");
    // One ellipsis, 89 letters and a space put the match at 91.
    EXPECT_EQ(cut.highlight, (TextRange{91, 97}));
    // In the paragraph itself 200 letters and a space come first, so the match starts at 201.
    EXPECT_EQ(cut.reveal, (TextSpan{0, 201, 207}));

    // A character outside the Basic Multilingual Plane counts two units and is never split.
    chapter("E", "<p>" + repeated("c", 100) + "😀" + repeated("d", 87) + " pin x</p>");
    // 87 letters and a space are 88 units, and the emoji's two bring it to exactly 90, so it still
    // fits.
    const SearchHit emoji = top("pin");
    EXPECT_EQ(emoji.excerpt, "…😀" + repeated("d", 87) + " pin x");
    EXPECT_EQ(emoji.highlight, (TextRange{91, 94}));
    EXPECT_EQ(emoji.reveal, (TextSpan{0, 190, 193}));
    chapter("F", "<p>" + repeated("c", 100) + "😀" + repeated("d", 88) + " nib x</p>");
    // With one more letter the emoji would reach 91 units. It is dropped whole, so the excerpt
    // holds 89 units before the match, one fewer than allowed.
    const SearchHit dropped = top("nib");
    EXPECT_EQ(dropped.excerpt, "…" + repeated("d", 88) + " nib x");
    EXPECT_EQ(dropped.highlight, (TextRange{90, 93}));

    // A match at the very start needs no leading mark.
    chapter("S", "<p>start here</p>");
    const SearchHit start = top("start");
    EXPECT_EQ(start.excerpt, "S start here");
    // The excerpt begins with the chapter's title, so the "S" and a space come before the match.
    EXPECT_EQ(start.highlight, (TextRange{2, 7}));
}

TEST_F(SearchTest, TitleParagraphsAndSummaryMakeOneProseHit) {
    const std::string both =
        chapter("The Storm", "<p>intro</p><hr><p>The storm broke.</p><p>storm again</p>", "", "calm");
    // The highlight and the place to reveal come from different matches here. The first match in
    // the excerpt is in the title, which is no block, so the place to reveal is taken from the
    // first block that matches, the third one.
    const SearchHit hit = top("storm");
    EXPECT_EQ(hit.matchLabel, "· 3 matches");
    EXPECT_EQ(hit.excerpt, "The Storm intro The storm broke. storm again calm");
    EXPECT_EQ(hit.highlight, (TextRange{4, 9}));
    // The rule counts as a block; only block texts give the place to reveal.
    EXPECT_EQ(hit.reveal, (TextSpan{2, 4, 9}));

    // A match in the summary alone has nowhere to reveal; each text is counted by
    // itself, so a query across two paragraphs finds nothing.
    const SearchHit summary = top("calm");
    EXPECT_EQ(summary.id, "manuscript:" + both);
    EXPECT_FALSE(summary.reveal);
    EXPECT_EQ(search("broke. storm").empty, "No matches found.");
}

// The query is compared with the text as stored, where the gap is two spaces wide, so typing one
// space finds nothing.
TEST_F(SearchTest, InnerSpacesMustMatchAsTyped) {
    chapter("Gap", "<p>" + repeated("w ", 80) + "two  spaces</p>");
    EXPECT_TRUE(search("two spaces").groups.empty());
    // With no match to centre on, the excerpt is cut from the start of the line: "Gap " and 53
    // times "w " make 4 + 106 = 110 units.
    const SearchHit hit = top("two  spaces");
    // The excerpt line has its white space collapsed, so the match is not found again.
    EXPECT_EQ(hit.excerpt, "Gap " + repeated("w ", 53) + "…");
    EXPECT_FALSE(hit.highlight);
    // The place to reveal is still known, because it is measured in the uncollapsed paragraph: 160
    // units come before the match, and the match is 11 long.
    EXPECT_EQ(hit.reveal, (TextSpan{0, 160, 171}));
}

// The text passed in stands in for one search only. Nothing is written to the library, so the last
// search, made without it, finds the stored words again.
TEST_F(SearchTest, TheLiveChapterReplacesItsStoredText) {
    const std::string id = chapter("Open", "<p>saved words</p>");
    const LiveChapter live{id, Document{{DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{"typed words", {}}}}}}};
    EXPECT_TRUE(search("saved", {}, live).groups.empty());
    EXPECT_EQ(hit_ids(search("typed", {}, live)), std::vector<std::string>{"manuscript:" + id});
    EXPECT_EQ(hit_ids(search("saved")), std::vector<std::string>{"manuscript:" + id});
}

// Covers the kinds of hit that are not prose. A card attached to a chapter joins that chapter's
// group, while other cards and story-bible entries get groups of their own.
TEST_F(SearchTest, OutlineCardsAndStoryBibleEntries) {
    const std::string ch = chapter("Harbour", "<p>quiet</p>", "a lantern in the notes");
    const std::string linked = card("Arrival", ch, "Mara", "Spring 1901", R"(["lantern", "night"])");
    const std::string loose = card("Loose lantern");
    // A tag list that holds anything but strings is ignored as a whole, so this card is not found
    // by "lantern" and the outline group has just one result. Its title can still be found.
    const std::string bad_tags = card("Tagless", std::nullopt, "", "", R"(["lantern", 3])");
    const std::string mara = entry("character", "Mara", R"({"age":42,"gear":["lantern",{"b":null,"a":"x"}]})");
    entry("item", "__tracker", R"({"x":"lantern"})");

    const SearchResults results = search("lantern");
    ASSERT_EQ(results.groups.size(), 3u);
    // Notes and the card attached to the chapter share its group.
    EXPECT_EQ(results.groups[0].title, "Harbour");
    EXPECT_EQ(results.groups[0].countLabel, "2 results");
    EXPECT_EQ(results.groups[0].hits[0].id, "chapter-note:" + ch);
    EXPECT_EQ(results.groups[0].hits[1].id, "outline:" + linked);
    EXPECT_EQ(results.groups[0].hits[1].kindLabel, "outline");
    EXPECT_EQ(results.groups[0].hits[1].excerpt, "Arrival Mara Spring 1901 lantern night");
    EXPECT_EQ(results.groups[1].title, "outline");
    EXPECT_EQ(results.groups[1].countLabel, "1 result");
    EXPECT_EQ(results.groups[1].hits[0].id, "outline:" + loose);
    const SearchHit bible = results.groups[2].hits[0];
    EXPECT_EQ(results.groups[2].title, "story bible");
    EXPECT_EQ(bible.id, "story-bible:" + mara);
    EXPECT_EQ(bible.kind, SearchKind::storyBible);
    EXPECT_EQ(bible.title, "Mara (Character)");
    // The values are taken from any depth of the JSON and joined after the name. Keys and nulls
    // are left out, and numbers are searchable as text.
    EXPECT_EQ(bible.excerpt, "Mara 42 lantern x");
    EXPECT_FALSE(bible.chapterId);
    EXPECT_FALSE(bible.reveal);
    EXPECT_EQ(hit_ids(search("42")), std::vector<std::string>{"story-bible:" + mara});
    EXPECT_TRUE(search("night").groups.size() == 1 && search("Tagless").groups.size() == 1);
}

// Each filter applies only to the kinds of data it has a meaning for, and other hits pass through.
// The story-bible entry therefore appears in every result below.
TEST_F(SearchTest, FiltersNarrowChaptersAndCards) {
    const std::string one = chapter("One", "<p>key one</p>", "", std::nullopt, "draft", 1);
    const std::string two = chapter("Two", "<p>key two</p>", "", std::nullopt, "revised", 2);
    // Stores text in the act column, so this chapter has no act number to compare.
    const std::string odd = chapter("Odd", "<p>key odd</p>", "", std::nullopt, "draft", "act three");
    const std::string on_two = card("key card", two, "Ann Lee", "May 3");
    const std::string loose = card("key loose", std::nullopt, "Bob", "June");
    const std::string lore = entry("world_rule", "key rule", "{}");
    run("INSERT INTO plot_thread (id, project_id, title, created_at, updated_at) VALUES ('t1', 'book', 'The Heist', 1, 1)");
    run("INSERT INTO chapter_thread_link (id, chapter_id, thread_id, created_at) VALUES ('l1', ?1, 't1', 1)", {two});

    const auto ids = [&](const SearchFilters& filters) { return hit_ids(search("key", filters)); };
    const std::string m = "manuscript:";
    const std::string o = "outline:";
    const std::string b = "story-bible:" + lore;
    // Hits come grouped: the card attached to chapter two follows that chapter.
    EXPECT_EQ(ids({}), (std::vector<std::string>{m + one, m + two, o + on_two, m + odd, o + loose, b}));
    // The status is tested on chapters only, so the loose card stays.
    EXPECT_EQ(ids({.status = ChapterStatus::revised}), (std::vector<std::string>{m + two, o + on_two, o + loose, b}));
    // The attached card remains even though its own chapter has been filtered out.
    EXPECT_EQ(ids({.status = ChapterStatus::final}), (std::vector<std::string>{o + on_two, o + loose, b}));
    // An act that is not a number never passes an act filter.
    EXPECT_EQ(ids({.act = 1}), (std::vector<std::string>{m + one, o + on_two, o + loose, b}));
    // A chosen chapter keeps the cards attached to it and drops the loose one.
    EXPECT_EQ(ids({.chapterId = two}), (std::vector<std::string>{m + two, o + on_two, b}));
    // Point of view and date are tested on cards and leave chapters alone. Both match part of the
    // text without regard to case, so "ann" finds "Ann Lee".
    EXPECT_EQ(ids({.pov = "ann"}), (std::vector<std::string>{m + one, m + two, o + on_two, m + odd, b}));
    EXPECT_EQ(ids({.date = "JUNE"}), (std::vector<std::string>{m + one, m + two, m + odd, o + loose, b}));
    // A card belongs to a thread through its chapter, so the loose card drops out along with the
    // chapters that have no link to the thread.
    EXPECT_EQ(ids({.plotThread = "heist"}), (std::vector<std::string>{m + two, o + on_two, b}));
    EXPECT_EQ(ids({.plotThread = "romance"}), (std::vector<std::string>{b}));
}

// The excerpt is read around the first match only; it must be the line the whole
// chapter joined and collapsed gives, cut 90 units before the match and 110 after.
TEST_F(SearchTest, ExcerptsAgreeWithTheWholeChapterCollapsed) {
    // Builds the expected excerpt the slow and simple way, as a second opinion on the search. It
    // joins and collapses all texts, finds the first match in the whole line and widens the cut
    // one character at a time. The query goes into the pattern unescaped, so it must contain no
    // pattern characters.
    const auto reference = [](const std::string& query, const std::vector<std::string>& texts) {
        std::string joined;
        for (std::size_t i = 0; i < texts.size(); ++i) joined += (i > 0 ? " " : "") + texts[i];
        const std::string line = editor_text::collapse_whitespace(joined);
        const auto match = patterns::Pattern("(?i)" + query).find(line);
        const auto units = [](std::string_view text) { return text_helpers::utf16_length(text); };
        // Without a match both ends start at 0. The backward loop is then skipped, which matters
        // because it reads the match, and the excerpt is the first 110 units.
        std::size_t from = match ? match->whole().start : 0;
        while (from > 0) {
            // Steps back over UTF-8 continuation bytes, so that the cut falls on the start of a
            // character.
            std::size_t start = from - 1;
            while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
            // Measures from the candidate start to the match, so a character that would pass 90
            // units is left out whole.
            if (units(std::string_view(line).substr(start, match->whole().start - start)) > 90) break;
            from = start;
        }
        std::size_t to = match ? match->whole().end : 0;
        const std::size_t after = to;
        while (to < line.size()) {
            std::size_t next = to;
            text_helpers::next_char(line, next);
            if (units(std::string_view(line).substr(after, next - after)) > 110) break;
            to = next;
        }
        return (from > 0 ? "…" : "") + line.substr(from, to - from) + (to < line.size() ? "…" : "");
    };

    // The fixed seed makes every run use the same texts, so the round number in a failure message
    // is enough to reproduce it. The engine's output is defined by the C++ standard, and taking
    // remainders avoids the distributions, whose results may differ between libraries.
    std::mt19937 random(45);
    // Mixes letters that form the queries, characters of two and four bytes, and several kinds of
    // white space, so that cuts and collapsing meet in many ways.
    const char* pieces[] = {"ab", "Ab", "b", "ba", "é", "😀", "xyz", " ", "  ", "\t", "\u00A0", "\u2028", "\u3000", "\n"};
    const auto text = [&] {
        std::string out;
        for (int n = static_cast<int>(random() % 60); n > 0; --n) out += pieces[random() % std::size(pieces)];
        return out;
    };
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        // Leaves exactly one chapter per round, so a manuscript hit can only come from the texts
        // built below.
        run("DELETE FROM chapter");
        const std::string title = text();
        const std::string summary = text();
        // The stored body is empty, as the paragraphs are supplied through the live chapter.
        const std::string id = chapter(title, "", "", summary);
        Document document;
        // The order must be title, paragraphs, summary, the same as in the excerpt line.
        std::vector<std::string> texts{title};
        for (int n = static_cast<int>(random() % 4) + 1; n > 0; --n) {
            texts.push_back(text());
            document.blocks.push_back(DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{texts.back(), {}}}});
        }
        texts.push_back(summary);
        // "b a" can also appear where one text ends and the next begins. Such a place yields no
        // hit by itself, but it can be the first match in the joined line.
        for (const char* query : {"ab", "BA", "é😀", "b a", "b\u00A0a"}) {
            const auto results = search(query, {}, LiveChapter{id, document});
            for (const auto& group : results.groups)
                for (const auto& hit : group.hits)
                    if (hit.kind == SearchKind::manuscript) {
                        EXPECT_EQ(hit.excerpt, reference(query, texts)) << round << " " << query;
                        ++compared;
                    }
        }
    }
    // Most comparisons depend on a query happening to match, so this makes sure that the loops
    // have not passed without checking enough excerpts.
    EXPECT_GT(compared, 1000);
}

// Stored paragraphs are matched without a second UTF-8 check, which holds only while
// the reader gives valid text for any valid HTML.
TEST_F(SearchTest, StoredParagraphsReadAsValidText) {
    // The numeric references name surrogates, a value above the Unicode range and zero. The
    // surrogates and the value above the range have no valid UTF-8 form, so copying them through
    // as they are would break the text.
    const std::string html =
        "<p>&#xD800;é<em>é</em>&#x110000;&#0;&amp;&#x1F600;😀<b>&bogus;</b>&lt;&#xDFFF;x</p><p>€<br>€&nbsp;</p>";
    for (const std::string& text : document::paragraph_texts(document::from_html(html).blocks))
        EXPECT_TRUE(text::is_valid_utf8(text)) << text;
    chapter("T", html);
    // Characters that are separated in the source must not end up side by side: a line break
    // stands between the two euro signs, and other characters between the é and the emoji.
    EXPECT_EQ(search("é😀").groups.size() + search("€€").groups.size(), 0u);
    // The numeric reference decodes to the same emoji as the literal one after it, so the two
    // become neighbours and match a query of two characters.
    EXPECT_EQ(search("😀😀").groups.size(), 1u);
}

// An empty needle is contained in any text, and an empty text contains no other needle. Accents
// still count.
TEST(SearchContainsTest, IgnoresCaseByFullLowerCasing) {
    EXPECT_TRUE(contains_ignoring_case("anything", ""));
    EXPECT_TRUE(contains_ignoring_case("Anna Karenina", "KAR"));
    // Full lower-casing turns the single capital İ into an i followed by a combining dot. The
    // needle is written in that longer form, so converting one character to one character would
    // miss it.
    EXPECT_TRUE(contains_ignoring_case("İstanbul", "i̇stan"));
    EXPECT_FALSE(contains_ignoring_case("", "a"));
    EXPECT_FALSE(contains_ignoring_case("cafe", "café"));
}

}  // namespace
}  // namespace quenbar::search
