// Names and aliases found in text as whole words, the chapters that mention an
// entry, and the character heat map.

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "bible/mentions.h"
#include "store/queries.h"
#include "support/failure.h"

namespace quenbar::mentions {
namespace {

// The accepted mentions as the texts they cover.
std::vector<std::string> found(std::string_view name, std::string_view aliases, const std::string& text) {
    std::vector<std::string> out;
    // A span counts bytes and its end is just past the match, so end minus start is the length:
    // for "Sonie" alone the span is 0 to 5.
    for (const auto& span : bible::match_names(sorted_names(name, aliases), text))
        out.push_back(text.substr(span.start, span.end - span.start));
    return out;
}

// At one place the longest name wins and covers the shorter ones inside it, so "Sonie Vance" is
// one mention, not three. A name must also stand as a whole word, which is why neither Ann nor
// Anna is found in Annabelle.
TEST(MentionsMatchTest, WholeWordsLongestFirst) {
    struct Case {
        std::string name, aliases, text;
        std::vector<std::string> spans;
    };
    // The cases mark where a word ends. Apostrophe, hyphen, bracket and underscore end it; a
    // further letter or digit, as in "Sonies" or "Sonie2", does not. 山田 is accepted with kana
    // directly after it, as Japanese has no spaces between words. Case is ignored but accents
    // count, and signs such as + and ( are taken literally.
    const std::vector<Case> cases{
        {"Sonie Vance", "Sonie, Vance", "Sonie Vance smiled.", {"Sonie Vance"}},
        {"Ann", "Anna", "Anna met Ann.", {"Anna", "Ann"}},
        {"Ann", "Anna", "Annabelle", {}},
        {"Sonie", "", "SONIE and sonie", {"SONIE", "sonie"}},
        {"Sonie", "", "Sonie's, Sonie-led (Sonie) Sonie_x", {"Sonie", "Sonie", "Sonie", "Sonie"}},
        {"Sonie", "", "Sonie2 Sonies", {}},
        {"山田", "", "山田さんは来た。", {"山田"}},
        {"Yama", "", "xYama", {}},
        {"Sonie", "", "Sonie", {"Sonie"}},
        {"Zoë", "", "Zoe met Zoë", {"Zoë"}},
        {"a+b (c)", "", "say a+b (c) now", {"a+b (c)"}},
        {"  ", " ; ,", "anything", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(c.name, c.aliases, c.text), c.spans) << c.name << " in " << c.text;
    const std::string whole = "Sonie";
    const auto spans = bible::match_names(sorted_names(whole, ""), whole);
    ASSERT_EQ(spans.size(), 1u);
    // Both edges of the text count as word limits, so a name that fills the whole text is found.
    EXPECT_EQ(spans[0], (patterns::Span{0, 5}));
}

TEST(MentionsMatchTest, PatternsLongestFirstWithoutBlanksOrDuplicates) {
    // Three patterns: "Vance Okoro", "Vance", "Son"; the blank and the second Son go.
    const auto patterns = sorted_names("Vance Okoro", "Son, Vance; ; Son");
    EXPECT_EQ(patterns.size(), 3u);
    // Matches come in the order of the text, although the longer names are tried first.
    EXPECT_EQ(found("Vance Okoro", "Son, Vance; ; Son", "Son Vance Okoro Vance"),
              (std::vector<std::string>{"Son", "Vance Okoro", "Vance"}));
    // Duplicates are dropped by exact spelling, so "Ann" and "ann" both stay even though matching
    // ignores case.
    EXPECT_EQ(sorted_names("Ann", "ann").size(), 2u);
    EXPECT_EQ(bible::count_noun(1, "book"), "1 book");
    EXPECT_EQ(bible::count_noun(0, "book"), "0 books");
}

// The three chapters are built for the edge cases: Dawn splits the name across two paragraphs,
// Noon has it in the middle of a long one, and Dusk doesn't have it.
class MentionsBookTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book;
    std::vector<std::string> chapters;

    void SetUp() override {
        const std::string filler(300, 'x');
        auto lock = library->lock();
        book = store::create_project_tx(
            lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
            {{"Dawn", "<p>Sonie</p><p>Vance woke.</p>", 2},
             {"Noon", "<p>" + std::string(300, 'y') + " Sonie Vance " + std::string(100, 'z') + "</p>", 3},
             {"Dusk", "<p>Nobody.</p>", 1}},
            1);
        // The ids are in book order, so chapters[2] is Dusk, the chapter the tests give live text
        // to.
        chapters = store::chapter_ids(lock.connection(), book);
    }
    std::string add(const std::string& name, const std::string& aliases, EntryType type = EntryType::character) {
        auto lock = library->lock();
        return bible::insert_entry(lock.connection(), book, type, name, {{"aliases", aliases}});
    }
    // The minimum is the shortest name length that is counted; 0 lets one-letter aliases in.
    HeatMap heat(uint32_t minimum, const std::optional<LiveChapter>& live = std::nullopt) {
        auto lock = library->lock();
        return character_appearances(lock.connection(), book, live, minimum);
    }
};

TEST_F(MentionsBookTest, ChaptersOfOneEntryWithSnippets) {
    const std::string id = add("Sonie Vance", "");
    const Appearances appearances = entry_mentions(*library, id, std::nullopt);
    EXPECT_EQ(appearances.label, "Appears in 2 chapters");
    EXPECT_FALSE(appearances.empty);
    ASSERT_EQ(appearances.items.size(), 2u);
    // Paragraphs are joined with a space, so a name across a break is found.
    EXPECT_EQ(appearances.items[0].title, "Dawn");
    EXPECT_EQ(appearances.items[0].snippet, "Sonie Vance woke.");
    // The snippet keeps 80 characters on each side of the name, here 79 letters and the space, and
    // marks each cut end with an ellipsis. Dawn's text is short enough to be shown whole, without
    // marks.
    const std::string expected = "…" + std::string(79, 'y') + " Sonie Vance " + std::string(79, 'z') + "…";
    EXPECT_EQ(appearances.items[1].snippet, expected);

    const std::string lonely = add("Ghost", "");
    const Appearances none = entry_mentions(*library, lonely, std::nullopt);
    EXPECT_EQ(none.label, "Not yet mentioned in manuscript");
    EXPECT_EQ(none.empty, "“Ghost” hasn’t been mentioned in any chapter yet.");
    // Ghost is in no stored chapter, so the one chapter found must come from the unsaved text that
    // stands in for Dusk.
    Document live{{DocBlock{.runs = {TextRun{.text = "Ghost, typed and unsaved."}}}}};
    const Appearances typed = entry_mentions(*library, lonely, LiveChapter{chapters[2], live});
    EXPECT_EQ(typed.label, "Appears in 1 chapter");
    EXPECT_EQ(testing::failure([&] { entry_mentions(*library, "gone", std::nullopt); }),
              "That entry isn't in the story bible anymore.");
}

TEST_F(MentionsBookTest, HeatMapCountsParagraphsOneByOne) {
    add("Sonie Vance", "S");
    add("Place", "", EntryType::location);
    const HeatMap zero = heat(0);
    EXPECT_EQ(zero.summary, "1 character across 3 chapters");
    // The location gets no row, as the map lists characters.
    ASSERT_EQ(zero.rows.size(), 1u);
    // The one-letter alias counts at minimum length 0 only; the name across the
    // paragraph break of Dawn is not found.
    EXPECT_EQ(zero.rows[0].cells[0].count, 0u);
    EXPECT_EQ(zero.rows[0].cells[1].count, 1u);
    EXPECT_EQ(zero.rows[0].cells[1].level, 1);
    EXPECT_EQ(zero.rows[0].cells[1].tooltip, "Sonie Vance mentioned 1× in Noon");
    // A cell with no mentions has no tooltip.
    EXPECT_FALSE(zero.rows[0].cells[2].tooltip);
    EXPECT_EQ(zero.chapters[2].number, "3");
    EXPECT_EQ(zero.legend.size(), 5u);
    EXPECT_EQ(zero.legend[1].label, "1–2");
    EXPECT_FALSE(zero.empty);

    // Eleven separate S words give a count of 11 and level 4, while one mention is level 1.
    Document live{{DocBlock{.runs = {TextRun{.text = std::string(11, ' ') + "S S S S S S S S S S S"}}}}};
    const HeatMap typed = heat(0, LiveChapter{chapters[2], live});
    EXPECT_EQ(typed.rows[0].cells[2].count, 11u);
    EXPECT_EQ(typed.rows[0].cells[2].level, 4);
    // The minimum of 2 drops the alias "S", and the full name isn't in the live text, so the same
    // chapter falls from 11 to 0.
    EXPECT_EQ(heat(2, LiveChapter{chapters[2], live}).rows[0].cells[2].count, 0u);
}

TEST_F(MentionsBookTest, NoCharacters) {
    const HeatMap map = heat(0);
    EXPECT_TRUE(map.rows.empty());
    EXPECT_EQ(map.summary, "0 characters across 3 chapters");
    // A map without rows carries a message to show in their place, so this is asserted before its
    // title is read.
    ASSERT_TRUE(map.empty);
    EXPECT_EQ(map.empty->title, "No characters in Story Bible");
}

}  // namespace
}  // namespace quenbar::mentions
