/*
 * Checks the per-chapter planning trackers for mood, tension and scene plans. Each keeps one JSON
 * document per book among the story bible entries, under a reserved name such as __moodtracker__;
 * setters change one chapter's record in it and the view functions turn it into display texts and
 * fractions. The cases go through setters and views, and write the documents directly to show how
 * odd stored values are read. The trackers differ on purpose-relevant points, such as whether a
 * note may exist alone and whether an out-of-range number is clamped or dropped, so a rule from
 * one can't be assumed for another.
 */
#include <gtest/gtest.h>

#include "support/failure.h"
#include "support/tracker_library.h"

#include "planning/chapter_trackers.h"

namespace quenbar::chapter_trackers {
namespace {

using json = nlohmann::json;
using testing::failure;

TEST(MoodEntries, ConfigAndKey) {
    const struct {
        Mood mood;
        const char* label;
        const char* emoji;
        Tone tone;
    } cases[] = {
        {Mood::hopeful, "Hopeful", "\U0001F305", Tone::info},   {Mood::joyful, "Joyful", "\u2600\uFE0F", Tone::warning},
        {Mood::action, "Action", "\u2694\uFE0F", Tone::success}, {Mood::contemplative, "Contemplative", "\U0001F319", Tone::muted},
        {Mood::dark, "Dark", "\U0001F311", Tone::ink2},          {Mood::humorous, "Humorous", "\U0001F604", Tone::success},
    };
    for (const auto& c : cases) {
        const MoodInfo info = mood_config(c.mood);
        EXPECT_EQ(info.label, c.label);
        EXPECT_EQ(info.emoji, c.emoji);
        EXPECT_EQ(info.tone, c.tone);
    }
    // Only the mood key is replaced, and other keys of the record survive. A null value becomes an
    // object holding just the mood.
    json record = json::parse(R"({"mood":"tense","x":1})");
    set_mood_key(Mood::contemplative, record);
    EXPECT_EQ(record.dump(), R"({"mood":"contemplative","x":1})");
    json null;
    set_mood_key(Mood::contemplative, null);
    EXPECT_EQ(null.dump(), R"({"mood":"contemplative"})");
}

class ChapterTrackersTest : public ::testing::Test {
protected:
    testing::TrackerLibrary lib;
    // These references bind to members of lib, so lib must be declared, and therefore constructed,
    // before them.
    store::Library& library = *lib.library;
    const std::string& book = lib.book;
    const std::vector<std::string>& chapters = lib.chapters;
};

TEST_F(ChapterTrackersTest, MoodBoardTexts) {
    // The mood has to come first, because a note for a chapter without one is not stored. No
    // intensity is given, so the record takes the default of 5.
    set_mood(library, book, chapters[0], Mood::hopeful);
    set_mood_note(library, book, chapters[0], "rain");
    auto board = mood_view(library, book);
    // One chapter with a mood is not enough for an arc. Once a second has one, the arc covers all
    // three chapters, including the one without a mood.
    EXPECT_TRUE(board.arc.empty());
    EXPECT_TRUE(board.hasMoods);
    EXPECT_EQ(board.guide[0].countLabel, "1\u00d7");
    EXPECT_FALSE(board.guide[1].countLabel);
    EXPECT_EQ(board.rows[0].badge, "\U0001F305 Hopeful \u00b7 5/10");
    EXPECT_EQ(lib.data("__moodtracker__"),
              R"({"chapters":[{"id":")" + chapters[0] + R"(","intensity":5,"mood":"hopeful","moodNote":"rain"}]})");

    set_mood(library, book, chapters[2], Mood::tense);
    // Intensity is clamped to 1..10 when set: 0 becomes 1 here, and 200 becomes 10 further down.
    set_mood_intensity(library, book, chapters[2], 0);
    board = mood_view(library, book);
    ASSERT_EQ(board.arc.size(), 3u);
    EXPECT_EQ(board.arc[0].tooltip, "Arrival: Hopeful (5/10)");
    EXPECT_EQ(board.arc[0].detail, "Arrival \u2014 \U0001F305 Hopeful (5/10) \u00b7 rain");
    EXPECT_EQ(board.arc[1].tooltip, "The Keeper: no mood set");
    // The lowest bar is 0.125, shared by a chapter with no mood and by intensity 1, so height
    // alone does not tell them apart.
    EXPECT_DOUBLE_EQ(board.arc[1].fraction, 0.125);
    EXPECT_DOUBLE_EQ(board.arc[2].fraction, 0.125);
    EXPECT_EQ(board.arc[2].detail, "Storm \u2014 \u26A1 Tense (1/10)");
    set_mood_intensity(library, book, chapters[2], 200);
    EXPECT_DOUBLE_EQ(mood_view(library, book).arc[2].fraction, 1.0);
    EXPECT_EQ(board.moods.size(), 12u);
    EXPECT_EQ(board.rows[0].words, "0w");
}

TEST_F(ChapterTrackersTest, StoredMoodValuesAreReadByTheRules) {
    // Whole numbers from zero up are clamped, so 0 reads as 1 and 42 as 10. A negative, a fraction
    // or a string is not taken as a number at all and reads as the default 5.
    const struct {
        const char* intensity;
        uint8_t read;
    } cases[] = {{"0", 1}, {"42", 10}, {"-3", 5}, {"2.5", 5}, {R"("7")", 5}, {"7", 7}};
    for (const auto& c : cases) {
        testing::TrackerLibrary one({"Arrival"});
        one.store_document("__moodtracker__", std::string(R"({"chapters":[{"id":")") + one.chapters[0] +
                                                  R"(","mood":"Hopeful","moodNote":"n","intensity":)" + c.intensity +
                                                  "}]}");
        const auto board = mood_view(*one.library, one.book);
        EXPECT_EQ(board.rows[0].intensity, c.read) << c.intensity;
        // Stored mood names must match exactly: "Hopeful" with a capital is no mood, though the
        // record's note and intensity are still read.
        EXPECT_FALSE(board.rows[0].mood);
        EXPECT_EQ(board.rows[0].note, "n");
        EXPECT_EQ(board.arc.size(), 0u);
        EXPECT_FALSE(board.hasMoods);
    }
}

TEST_F(ChapterTrackersTest, IntensityAndNoteWithoutAMoodStoreNothingAndClearEmpties) {
    set_mood_intensity(library, book, chapters[1], 8);
    set_mood_note(library, book, chapters[1], "quiet");
    // The calls do write the document, but with no record for the chapter.
    EXPECT_EQ(lib.data("__moodtracker__"), R"({"chapters":[]})");
    set_mood(library, book, chapters[1], Mood::dark);
    // The earlier 8 was not remembered, so the new mood starts at 5.
    EXPECT_EQ(mood_view(library, book).rows[1].intensity, 5);
    // The 7 is a marker: if setting the same mood again rewrote the row, updated_at would no
    // longer hold it.
    testing::sqlite3_cli(lib.path, "UPDATE story_bible_entry SET updated_at=7");
    set_mood(library, book, chapters[1], Mood::dark);
    EXPECT_EQ(lib.updated_at("__moodtracker__"), "7\n");
    clear_mood(library, book);
    // Clearing empties the list and keeps the document itself.
    EXPECT_EQ(lib.data("__moodtracker__"), R"({"chapters":[]})");
    EXPECT_EQ(failure([&] { set_mood(library, book, "gone", Mood::dark); }), "That chapter isn't in this book anymore.");
    EXPECT_EQ(failure([&] { clear_mood(library, "gone"); }), "That book isn't in your library anymore.");
}

// The axis names the first, middle and last chapter. The middle is half the count rounded up, so 5
// and 6 chapters both give 3. A lone chapter gives no curve.
TEST_F(ChapterTrackersTest, TensionAxisForEachChapterCount) {
    const struct {
        size_t chapters;
        std::vector<std::string> axis;
        size_t curve;
    } cases[] = {{0, {"Ch.1", "Ch.0", "Ch.0"}, 0}, {1, {"Ch.1", "Ch.1", "Ch.1"}, 0},
                 {5, {"Ch.1", "Ch.3", "Ch.5"}, 5}, {6, {"Ch.1", "Ch.3", "Ch.6"}, 6}};
    for (const auto& c : cases) {
        std::vector<std::string> titles;
        for (size_t i = 0; i < c.chapters; ++i) titles.push_back("C" + std::to_string(i));
        testing::TrackerLibrary some(titles);
        if (c.chapters == 0) {
            auto lock = some.library->lock();
            // The chapters are deleted directly so that the book has none when the view is built.
            store::execute(lock.connection(), "DELETE FROM chapter");
        }
        const TensionArc arc = tension_arc_view(*some.library, some.book);
        EXPECT_EQ(arc.axis, c.axis) << c.chapters;
        EXPECT_EQ(arc.curve.size(), c.curve);
    }
}

TEST_F(ChapterTrackersTest, TensionLevelsAndNotes) {
    set_tension(library, book, chapters[0], 7);
    set_tension_note(library, book, chapters[0], "storm");
    // Unlike a mood note, a tension note may stand without a level. Its record then has no tension
    // key at all, and the chapter reads as "not set" with the note after it.
    set_tension_note(library, book, chapters[1], "calm");
    set_tension(library, book, chapters[2], 200);
    auto arc = tension_arc_view(library, book);
    EXPECT_EQ(arc.curve[0].tooltip, "Arrival: 7/10 \u2014 storm");
    EXPECT_EQ(arc.curve[0].detail, "Arrival \u2014 Tension 7/10 \u00b7 storm");
    EXPECT_EQ(arc.curve[1].tooltip, "The Keeper: not set");
    EXPECT_EQ(arc.curve[1].detail, "The Keeper \u2014 not set yet \u00b7 calm");
    // An unset chapter still gets a sliver of height, one thirtieth, so it shows on the curve.
    EXPECT_DOUBLE_EQ(arc.curve[1].fraction, 1.0 / 30.0);
    EXPECT_EQ(arc.rows[2].badge, "10/10");
    EXPECT_EQ(arc.rows[2].number, "3");
    EXPECT_EQ(json::parse(lib.data("__tension_arc__"))["points"][1].dump(),
              R"({"chapterId":")" + chapters[1] + R"(","note":"calm"})");

    // A stored level that is not a whole number from 1 to 10 reads as unset. It is not clamped,
    // although the setter above turned 200 into 10.
    for (const char* stored : {"0", "11", "-2", "7.5", R"("7")"}) {
        lib.replace_document("__tension_arc__", std::string(R"({"points":[{"chapterId":")") + chapters[0] +
                                                    R"(","tension":)" + stored + "}]}");
        EXPECT_FALSE(tension_arc_view(library, book).rows[0].level) << stored;
    }
}

TEST_F(ChapterTrackersTest, TheFirstOfTwoDocumentsCounts) {
    // With two documents of the same name, the earlier one is read and written and the later one
    // is left untouched. The unknown key z must survive the edit.
    lib.store_document("__tension_arc__", R"({"points":[],"z":1})", 1);
    lib.store_document("__tension_arc__", R"({"points":[]})", 2);
    set_tension(library, book, chapters[0], 3);
    EXPECT_EQ(testing::sqlite3_cli(lib.path, "SELECT data FROM story_bible_entry ORDER BY created_at"),
              R"({"points":[{"chapterId":")" + chapters[0] + R"(","tension":3}],"z":1})" "\n" R"({"points":[]})" "\n");
}

TEST_F(ChapterTrackersTest, ScenePlans) {
    ScenePlanner planner = scene_planner_view(library, book);
    EXPECT_EQ(planner.progressLabel, "0/3 planned");
    EXPECT_EQ(planner.sceneTypes.size(), 8u);
    EXPECT_EQ(planner.conflictTypes.back(), "Person vs Technology");

    // Each edit carries a single field, so a plan is built up over several calls that must keep
    // what earlier ones stored.
    edit_scene_plan(library, book, chapters[0], ScenePlanEdit{ScenePlanEdit::sceneType{"Dream"}});
    edit_scene_plan(library, book, chapters[0], ScenePlanEdit{ScenePlanEdit::objective{"  "}});
    edit_scene_plan(library, book, chapters[0], ScenePlanEdit{ScenePlanEdit::pov{"  "}});
    edit_scene_plan(library, book, chapters[1], ScenePlanEdit{ScenePlanEdit::hook{"A scream"}});
    edit_scene_plan(library, book, chapters[2], ScenePlanEdit{ScenePlanEdit::exitPoint{"Door shuts"}});
    edit_scene_plan(library, book, chapters[2], ScenePlanEdit{ScenePlanEdit::done{true}});
    planner = scene_planner_view(library, book);
    EXPECT_EQ(planner.progressLabel, "2/3 planned");
    EXPECT_NEAR(planner.progress, 2.0 / 3.0, 1e-12);
    EXPECT_EQ(planner.rows[0].sceneType, "Dream");
    // A scene type with only blank text beside it is not a draft, whereas the hook alone makes the
    // second chapter one. Marking the third done ends its draft state.
    EXPECT_FALSE(planner.rows[0].draft);
    // Blank text is stored untrimmed, so the two spaces of the point of view follow the label's
    // own space.
    EXPECT_EQ(planner.rows[0].povNote, "\u00b7 POV:   ");
    EXPECT_TRUE(planner.rows[1].draft);
    EXPECT_FALSE(planner.rows[2].draft);
    EXPECT_TRUE(planner.rows[2].done);

    testing::sqlite3_cli(lib.path, "UPDATE story_bible_entry SET updated_at=7");
    // Repeating an edit with the same text must not rewrite the row, or the marker 7 would be
    // lost.
    edit_scene_plan(library, book, chapters[1], ScenePlanEdit{ScenePlanEdit::hook{"A scream"}});
    EXPECT_EQ(lib.updated_at("__scene_planner__"), "7\n");

    // Plans as a list is the wrong shape. An edit fails and leaves the bytes as they were, while
    // the view shows nothing planned instead of failing.
    lib.replace_document("__scene_planner__", R"({"plans":[]})");
    EXPECT_EQ(failure([&] {
                  edit_scene_plan(library, book, chapters[1], ScenePlanEdit{ScenePlanEdit::hook{"x"}});
              }),
              "The saved planning data could not be read.");
    EXPECT_EQ(lib.data("__scene_planner__"), R"({"plans":[]})");
    EXPECT_EQ(scene_planner_view(library, book).progressLabel, "0/3 planned");
}

}  // namespace
}  // namespace quenbar::chapter_trackers
