/*
 * Exercises the beat sheet, clue board and theme board of a book, whose state lives in one stored
 * JSON document per tracker. Most tests write through a public call, then check both the view
 * built from the document and the raw stored text, because a view can look right over a badly
 * written document. Some replace the stored text first to see how reads and writes treat odd data.
 * The pure helpers for comparing, splitting and searching JSON are tested first, without a
 * library.
 */
#include <gtest/gtest.h>

#include "support/failure.h"
#include "support/tracker_library.h"

#include "library/chapters.h"
#include "planning/story_trackers.h"

namespace quenbar::story_trackers {
namespace {

using json = nlohmann::json;
using testing::failure;

// Expected both for text that is not JSON at all and for valid JSON whose shape a change cannot
// write into.
constexpr const char* unreadable_text = "The saved planning data could not be read.";

// The JSON library's own == calls 1 and 1.0 equal, so same_json has to be stricter, also inside
// objects. Array order counts while object member order does not.
TEST(StoryTrackerJson, EqualityKeepsIntegersAndFractionsApart) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"1", "1.0", false},         {"1", "1", true},          {"-1", "-1", true},
        {"1.5", "1.5", true},        {R"("a")", R"("a")", true}, {R"({"a":1})", R"({"a":1.0})", false},
        {"[1,2]", "[1,2]", true},    {"[1,2]", "[2,1]", false},  {"null", "false", false},
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
    };
    for (const auto& c : cases) EXPECT_EQ(same_json(json::parse(c.a), json::parse(c.b)), c.same) << c.a << " " << c.b;
    // A change that writes a signed 5 over a stored (unsigned) 5 is no change.
    EXPECT_TRUE(same_json(json::parse("5"), json(int64_t(5))));
    // Both values have the same 64 bits, so a comparison that casts one side to the other's type
    // would wrongly call them equal.
    EXPECT_FALSE(same_json(json(int64_t(-1)), json(uint64_t(18446744073709551615ull))));
}

// Tags are split at commas, trimmed, and dropped when blank, but order and duplicates stay: the
// first input yields a, b, a. A template index counts if it is a whole number from 0 to 2; 3,
// negatives, fractions, text and a non-object document fall back to 0.
TEST(StoryTrackerShared, TagsAndTemplateIndex) {
    EXPECT_EQ(tags_from_text("  a , b,, a ,   ,").dump(), R"(["a","b","a"])");
    EXPECT_EQ(tags_from_text("").dump(), "[]");
    EXPECT_EQ(tags_from_text(" , ").dump(), "[]");
    const struct {
        const char* document;
        uint32_t index;
    } cases[] = {{R"({"templateIdx":2})", 2}, {R"({"templateIdx":3})", 0},  {R"({"templateIdx":-1})", 0},
                 {R"({"templateIdx":1.5})", 0}, {R"({"templateIdx":"1"})", 0}, {"{}", 0}, {"[]", 0}};
    for (const auto& c : cases) EXPECT_EQ(template_index(json::parse(c.document)), c.index) << c.document;

    // The bare 1 has no id and must be skipped without an error. With two items sharing an id, the
    // first one wins.
    json list = json::parse(R"([1,{"id":"x","n":1},{"id":"x","n":2}])");
    EXPECT_EQ(find_item_by_id(list, "x")["n"], 1);
    // The list is passed by reference and changed: an object in place of the list becomes an array
    // even though the search then fails.
    json not_a_list = json::parse(R"({"id":"x"})");
    EXPECT_EQ(failure([&] { find_item_by_id(not_a_list, "x"); }), "That item is no longer in this book.");
    EXPECT_TRUE(not_a_list.is_array());
}

class StoryTrackersTest : public ::testing::Test {
protected:
    // Must stay the first member, since the two references below bind to it and members are
    // initialised in declaration order. GoogleTest builds a new fixture for each test, so no
    // document carries over.
    testing::TrackerLibrary lib;
    store::Library& library = *lib.library;
    const std::string& book = lib.book;
};

// Without a stored document the view falls back to the first template and its 15 beats. The last
// check proves that viewing does not create the document; data() gives an empty string while there
// is none.
TEST_F(StoryTrackersTest, BeatSheetOfABookWithoutTheDocument) {
    const BeatSheet sheet = beat_sheet_view(library, book);
    ASSERT_EQ(sheet.templates.size(), 3u);
    EXPECT_TRUE(sheet.templates[0].selected);
    EXPECT_EQ(sheet.templates[2].label, "Hero's Journey (12 stages)");
    ASSERT_EQ(sheet.beats.size(), 15u);
    // Numbers are shown counting from one, so index 7 carries "8".
    EXPECT_EQ(sheet.beats[7].number, "8");
    EXPECT_EQ(sheet.beats[7].hint, "The promise of the premise \u2014 what made you buy the ticket");
    ASSERT_EQ(sheet.fields.size(), 4u);
    EXPECT_EQ(sheet.fields[3].label, "Emotion Shift");
    EXPECT_EQ(sheet.fields[1].tone, Tone::danger);
    ASSERT_EQ(sheet.chapters.size(), 3u);
    EXPECT_EQ(sheet.chapters[0].words, "0w");
    EXPECT_FALSE(sheet.chapters[0].filled);
    EXPECT_EQ(lib.data("__beatsheet__"), "");
}

TEST_F(StoryTrackersTest, PickingATemplateStoresItsIndexOnce) {
    // Index 3 is one past the last of the three templates, so it is ignored and no document is
    // created.
    set_beat_template(library, book, 3);
    EXPECT_EQ(lib.data("__beatsheet__"), "");
    set_beat_template(library, book, 1);
    EXPECT_EQ(lib.data("__beatsheet__"), R"({"templateIdx":1})");
    // Plants a recognisable timestamp. If picking the same template again wrote the row,
    // updated_at would move away from 7.
    testing::sqlite3_cli(lib.path, "UPDATE story_bible_entry SET updated_at=7");
    set_beat_template(library, book, 1);
    EXPECT_EQ(lib.updated_at("__beatsheet__"), "7\n");
    EXPECT_EQ(beat_sheet_view(library, book).beats.size(), 8u);

    // The write path refuses bad indexes, but a stored document may still hold one; the view then
    // selects the first template instead of failing.
    for (const char* stored : {R"({"templateIdx":1.5})", R"({"templateIdx":-1})", R"({"templateIdx":7})",
                               R"({"templateIdx":"1"})"}) {
        lib.replace_document("__beatsheet__", stored);
        EXPECT_TRUE(beat_sheet_view(library, book).templates[0].selected) << stored;
    }
}

// Notes are keyed by beat title, not by template and position. The Midpoint note written under
// template 0 therefore shows up at index 3 of template 1, with its spaces intact.
TEST_F(StoryTrackersTest, BeatNotesAreSharedByTitleAndClearedByTemplate) {
    set_beat_note(library, book, "Midpoint", "  the turn ");
    set_beat_note(library, book, "Hook", "open cold");
    set_beat_template(library, book, 1);
    EXPECT_EQ(beat_sheet_view(library, book).beats[3].note, "  the turn ");
    // Clears the notes for the beats of the selected template. Both notes go, although they were
    // written while another template was selected, and the empty beatNotes object stays.
    update_beat_sheet(library, book);
    EXPECT_EQ(lib.data("__beatsheet__"), R"({"beatNotes":{},"templateIdx":1})");
    set_beat_note(library, book, "Catalyst", "a letter");
    set_beat_template(library, book, 0);
    update_beat_sheet(library, book);
    set_beat_template(library, book, 2);
    update_beat_sheet(library, book);  // nothing of its beats is noted
    EXPECT_EQ(lib.data("__beatsheet__"), R"({"beatNotes":{},"templateIdx":2})");
}

TEST_F(StoryTrackersTest, ChapterBeatsAreCheckedAndKeptPerField) {
    const std::string other = lib.other_book();
    std::string foreign;
    {
        // The inner block releases the lock before set_chapter_beat is called on the same library.
        auto lock = library.lock();
        foreign = store::chapter_ids(lock.connection(), other)[0];
    }
    // The chapter exists, but in another book. The check comes before the write, so not even an
    // empty document is left behind.
    EXPECT_EQ(failure([&] { set_chapter_beat(library, book, foreign, "x", BeatField::goal); }),
              "That chapter isn't in this book anymore.");
    EXPECT_EQ(lib.data("__beatsheet__"), "");

    // Blank text is stored as typed but does not make a chapter count as filled. Setting the goal
    // afterwards must leave the conflict text alone, which the last check of this row confirms.
    set_chapter_beat(library, book, lib.chapters[1], " \n ", BeatField::conflict);
    EXPECT_FALSE(beat_sheet_view(library, book).chapters[1].filled);
    set_chapter_beat(library, book, lib.chapters[1], "Get the key", BeatField::goal);
    const auto row = beat_sheet_view(library, book).chapters[1];
    EXPECT_TRUE(row.filled);
    EXPECT_EQ(row.goal, "Get the key");
    EXPECT_EQ(row.conflict, " \n ");

    // Valid JSON of the wrong kind where the change must write: refused, nothing written.
    lib.replace_document("__beatsheet__", R"({"chapterBeats":[1],"x":1})");
    EXPECT_EQ(failure([&] { set_chapter_beat(library, book, lib.chapters[0], "y", BeatField::goal); }),
              unreadable_text);
    EXPECT_EQ(lib.data("__beatsheet__"), R"({"chapterBeats":[1],"x":1})");
    // Reading is more lenient than writing: the same array that blocked the change simply shows as
    // an empty goal.
    EXPECT_EQ(beat_sheet_view(library, book).chapters[1].goal, "");
}

TEST_F(StoryTrackersTest, CluesCycleFilterAndKeepUnknownMembers) {
    const std::string first = add_clue(library, book);
    const std::string second = add_clue(library, book);
    auto board = foreshadowing_view(library, book, std::nullopt);
    ASSERT_EQ(board.clues.size(), 2u);
    // New clues go to the front, so the older one sits at index 1 from here on. A new clue starts
    // in the book's first chapter.
    EXPECT_EQ(board.clues[0].id, second);
    EXPECT_EQ(board.clues[1].chapter, "Arrival");
    EXPECT_EQ(board.clues[0].statusTooltip, "Status: Pending \u2014 click to cycle");

    // Three steps bring the status back to where it began: pending, partial, paid, pending.
    std::vector<std::string> cycle;
    for (int i = 0; i < 3; ++i) {
        set_payoff_status(library, book, first);
        cycle.push_back(foreshadowing_view(library, book, std::nullopt).clues[1].statusLabel);
    }
    EXPECT_EQ(cycle, (std::vector<std::string>{"Partial", "Paid off", "Pending"}));

    edit_clue(library, book, first, ClueEdit{ClueEdit::status{PayoffStatus::paid}});
    board = foreshadowing_view(library, book, PayoffStatus::paid);
    // Filter counts cover all clues, not the filtered ones: "All (2)" appears while the list below
    // holds a single paid clue.
    EXPECT_EQ(board.filters[0].label, "All (2)");
    EXPECT_EQ(board.filters[3].label, "Paid off (1)");
    EXPECT_TRUE(board.filters[3].selected);
    ASSERT_EQ(board.clues.size(), 1u);
    // Being paid is not enough for the label; it needs a payoff chapter too, which the next edit
    // supplies.
    EXPECT_FALSE(board.clues[0].paidLabel);
    edit_clue(library, book, first, ClueEdit{ClueEdit::payoffChapter{"Storm"}});
    edit_clue(library, book, first, ClueEdit{ClueEdit::tags{" red , , herring ,"}});
    board = foreshadowing_view(library, book, PayoffStatus::paid);
    EXPECT_EQ(board.clues[0].paidLabel, "\u2192 Storm");
    EXPECT_EQ(board.clues[0].tagsText, "red, herring");
    board = foreshadowing_view(library, book, PayoffStatus::partial);
    EXPECT_TRUE(board.clues.empty());
    // Tells a filter without matches apart from a book without clues: the list is empty here, yet
    // any stays true.
    EXPECT_TRUE(board.any);

    EXPECT_EQ(failure([&] { set_payoff_status(library, book, "gone"); }), "That item is no longer in this book.");
    const std::string stored = lib.data("__foreshadowing__");
    auto document = json::parse(stored);
    // Adds members the tracker does not know, at the top level and in an item. Item 0 is the
    // second clue, so the edit below rewrites the very item carrying one; an edit that rebuilt the
    // document from known fields would lose both.
    document["kept"] = 1;
    document["items"][0]["extra"] = "x";
    lib.replace_document("__foreshadowing__", document.dump());
    edit_clue(library, book, second, ClueEdit{ClueEdit::clue{"A locked door"}});
    const auto after = json::parse(lib.data("__foreshadowing__"));
    EXPECT_EQ(after["kept"], 1);
    EXPECT_EQ(after["items"][0]["extra"], "x");
    EXPECT_EQ(after["items"][0]["clue"], "A locked door");
}

// Statuses match exactly, so "Paid", the number 3 and a missing member all read as pending, giving
// four. Tags that are not strings are skipped.
TEST_F(StoryTrackersTest, StoredStatusesAndDeletes) {
    lib.store_document("__foreshadowing__",
                       R"({"items":[{"id":"a","payoffStatus":"Paid"},{"id":"b","payoffStatus":3},{"id":"a"},)"
                       R"({"id":"c","tags":[1,"x",null,"y"]}]})");
    const auto board = foreshadowing_view(library, book, PayoffStatus::pending);
    EXPECT_EQ(board.clues.size(), 4u);
    EXPECT_EQ(board.filters[1].label, "Pending (4)");
    EXPECT_EQ(board.clues[3].tagsText, "x, y");
    // The unreadable 3 counts as pending, so one step of the cycle stores partial.
    set_payoff_status(library, book, "b");
    EXPECT_EQ(json::parse(lib.data("__foreshadowing__"))["items"][1]["payoffStatus"], "partial");
    // Removes both items with id a, leaving two of four, whereas a lookup by id stops at the
    // first.
    delete_clue(library, book, "a");
    EXPECT_EQ(json::parse(lib.data("__foreshadowing__"))["items"].size(), 2u);

    // Deleting an unknown id is not an error, unlike editing one. With no document yet it stores
    // an empty list.
    testing::TrackerLibrary fresh;
    delete_clue(*fresh.library, fresh.book, "any");
    EXPECT_EQ(fresh.data("__foreshadowing__"), R"({"items":[]})");
    delete_theme(*fresh.library, fresh.book, "any");
    EXPECT_EQ(fresh.data("__themes__"), R"({"themes":[]})");
}

// The shown tone comes from a theme's current position, while the stored color is fixed when it is
// added. Themes are appended, unlike clues.
TEST_F(StoryTrackersTest, ThemeTonesFollowPositionAndColoursStay) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(add_theme(library, book));
    auto board = themes_view(library, book);
    ASSERT_EQ(board.themes.size(), 10u);
    EXPECT_EQ(board.themes[0].tone, Tone::info);
    EXPECT_EQ(board.themes[1].tone, Tone::ai);
    EXPECT_EQ(board.themes[2].tone, Tone::success);
    EXPECT_EQ(board.themes[7].tone, Tone::danger);
    EXPECT_EQ(board.themes[9].tone, Tone::info);
    // Leaves the second and third themes, which move to positions 0 and 1. They now show info and
    // ai but still store text-ai and text-success.
    for (size_t i = 3; i < ids.size(); ++i) delete_theme(library, book, ids[i]);
    delete_theme(library, book, ids[0]);
    board = themes_view(library, book);
    EXPECT_EQ(board.themes[0].tone, Tone::info);
    EXPECT_EQ(board.themes[1].tone, Tone::ai);
    const auto stored = json::parse(lib.data("__themes__"));
    EXPECT_EQ(stored["themes"][0]["color"], "text-ai");
    EXPECT_EQ(stored["themes"][1]["color"], "text-success");
    EXPECT_EQ(board.chapterTitles, (std::vector<std::string>{"Arrival", "The Keeper", "Storm"}));
}

TEST_F(StoryTrackersTest, ThemeEdits) {
    const std::string id = add_theme(library, book);
    const struct {
        const char* motifs;
        const char* count;
        const char* text;
    } cases[] = {{"salt", "1 motif", "salt"}, {" salt , , tide,glass ", "3 motifs", "salt, tide, glass"}, {"", "", ""}};
    for (const auto& c : cases) {
        edit_theme(library, book, id, ThemeEdit{ThemeEdit::motifs{c.motifs}});
        const auto item = themes_view(library, book).themes[0];
        // The count label may be absent, so value_or lets the no-motif case compare as an empty
        // string.
        EXPECT_EQ(item.motifCount.value_or(""), c.count);
        EXPECT_EQ(item.motifsText, c.text);
    }
    // Toggling adds a missing chapter and removes a present one: Storm on, Arrival on, Storm off
    // leaves Arrival.
    edit_theme(library, book, id, ThemeEdit{ThemeEdit::toggleChapter{"Storm"}});
    edit_theme(library, book, id, ThemeEdit{ThemeEdit::toggleChapter{"Arrival"}});
    edit_theme(library, book, id, ThemeEdit{ThemeEdit::toggleChapter{"Storm"}});
    EXPECT_EQ(themes_view(library, book).themes[0].chapters, (std::vector<std::string>{"Arrival"}));
    edit_theme(library, book, id, ThemeEdit{ThemeEdit::name{" Loss "}});
    EXPECT_EQ(themes_view(library, book).themes[0].name, " Loss ");
    EXPECT_EQ(failure([&] { edit_theme(library, book, "gone", ThemeEdit{ThemeEdit::name{"x"}}); }),
              "That item is no longer in this book.");
}

// Valid JSON of the wrong kind views as empty but refuses changes, while text that does not parse
// fails for both. In either case the stored text must survive the refused write, so the user's
// data is not overwritten.
TEST_F(StoryTrackersTest, WrongKindsAndUnreadableDocuments) {
    lib.store_document("__themes__", "[1,2]");
    EXPECT_TRUE(themes_view(library, book).themes.empty());
    EXPECT_EQ(failure([&] { add_theme(library, book); }), unreadable_text);
    EXPECT_EQ(lib.data("__themes__"), "[1,2]");

    lib.store_document("__foreshadowing__", "{not json");
    EXPECT_EQ(failure([&] { foreshadowing_view(library, book, std::nullopt); }), unreadable_text);
    EXPECT_EQ(failure([&] { add_clue(library, book); }), unreadable_text);
    EXPECT_EQ(lib.data("__foreshadowing__"), "{not json");
    EXPECT_EQ(failure([&] { themes_view(library, "missing"); }), "That book isn't in your library anymore.");
}

// Trackers refer to chapters by title, so a rename must update them. With Dawn twice, the old
// title still names a chapter and the references stay; with Dawn and Dusk it names none, and they
// become Daybreak.
TEST_F(StoryTrackersTest, ARenameRewritesTitlesOnlyWhenNoOtherChapterKeepsThem) {
    for (const auto& titles : {std::vector<std::string>{"Dawn", "Dawn"}, std::vector<std::string>{"Dawn", "Dusk"}}) {
        testing::TrackerLibrary two(titles);
        const std::string clue = add_clue(*two.library, two.book);
        // Together with the default chapter of the new clue and the theme's chapter list, this
        // puts the title in all three places the checks below read.
        edit_clue(*two.library, two.book, clue, ClueEdit{ClueEdit::payoffChapter{"Dawn"}});
        const std::string theme = add_theme(*two.library, two.book);
        edit_theme(*two.library, two.book, theme, ThemeEdit{ThemeEdit::toggleChapter{"Dawn"}});
        store::library_rename_chapter(*two.library, two.chapters[0], "Daybreak");
        const bool shared = titles[1] == "Dawn";
        const std::string expected = shared ? "Dawn" : "Daybreak";
        const auto clues = foreshadowing_view(*two.library, two.book, std::nullopt);
        EXPECT_EQ(clues.clues[0].chapter, expected);
        EXPECT_EQ(clues.clues[0].payoffChapter, expected);
        EXPECT_EQ(themes_view(*two.library, two.book).themes[0].chapters, (std::vector<std::string>{expected}));
    }
}

}  // namespace
}  // namespace quenbar::story_trackers
