/*
 * Checks the catalogue of screens, the four stages with their default rows, and the layouts a book
 * can store to change those rows. A layout is a JSON object kept as a setting for the book, with a
 * list of screen ids under each stage. Reading it goes through two steps: the stored or default
 * ids are chosen first, then the ones that can't be shown are left out. Toggling, moving and
 * resetting rewrite the stored ids, so the tests compare the visible row and the raw setting
 * separately. The picker lists the screens that may be added and marks those already in the row.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/failure.h"

#include "planning/screens.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"

namespace quenbar::screens {
namespace {

using testing::failure;

std::vector<std::string> ids_of(const std::vector<Screen>& screens) {
    std::vector<std::string> ids;
    for (const auto& screen : screens) ids.push_back(screen.id);
    return ids;
}

TEST(ScreenCatalog, EveryEntryIsWellFormedAndUnique) {
    const auto entries = screen_catalog();
    // The totals are fixed on purpose: adding or removing a catalogue entry means updating this
    // number, the AI count below and the picker counts further down.
    ASSERT_EQ(entries.size(), 170u);
    std::set<std::string> ids;
    int needs_ai = 0;
    for (const auto& entry : entries) {
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.id;
        // An entry without a view keeps the colon, so its id looks like "story-bible:".
        EXPECT_EQ(entry.id, entry.mode + ":" + entry.view.value_or("")) << entry.id;
        // Outside the "Main" group the mode is the section name in lower case. Main entries are
        // exempt, as "story-bible:" sits in the "Writing" section.
        if (entry.group != "Main") {
            std::string mode = entry.section;
            // std::tolower is undefined for negative values, and a plain char can be negative,
            // hence the cast to unsigned char.
            for (auto& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(entry.mode, mode) << entry.id;
        }
        needs_ai += entry.requiresAi;
    }
    // With 170 entries this leaves 49 that don't need AI, the number the picker test counts.
    EXPECT_EQ(needs_ai, 121);
    EXPECT_EQ(entries[2].id, "story-bible:");
    EXPECT_FALSE(entries[2].view);
    EXPECT_EQ(entries[2].section, "Writing");
    EXPECT_EQ(entries[16].id, "outline:subplots");
    EXPECT_EQ(entries[16].group, "Planning boards");
    EXPECT_EQ(entries.back().id, "publishing:word-cloud");
    const ScreenEntry* cliches = find_entry("analysis:cliches");
    ASSERT_TRUE(cliches);
    EXPECT_EQ(cliches->label, "Clichés");
    EXPECT_TRUE(cliches->requiresAi);
    // The lookup respects case, so a capital in the id finds nothing.
    EXPECT_FALSE(find_entry("analysis:Cliches"));
}

TEST(StageDefinitions, LabelsHintsDefaultsAndRails) {
    using enum RailPanel;
    // Despite its name, screen_names returns the full stage definitions, in the order plan, draft,
    // revise, prepare.
    const auto stages = screen_names();
    ASSERT_EQ(stages.size(), 4u);
    EXPECT_EQ(stages[0].stage, Stage::plan);
    EXPECT_EQ(stages[0].label, "Plan");
    EXPECT_EQ(stages[0].hint, "Shape the story before you write it");
    EXPECT_EQ(stages[0].rail, (std::vector{outline, bible, research, comments, copilot, continuity, tools}));
    EXPECT_EQ(stages[0].openPanel, outline);
    EXPECT_EQ(stages[1].label, "Draft");
    EXPECT_EQ(stages[1].hint, "Write, with your outline and bible to hand");
    // Plan and draft share one rail and differ in the panel: plan opens the outline, draft opens
    // none.
    EXPECT_EQ(stages[1].rail, stages[0].rail);
    EXPECT_FALSE(stages[1].openPanel);
    EXPECT_EQ(stages[2].hint, "See the whole book and fix what it shows you");
    EXPECT_EQ(stages[2].rail, (std::vector{continuity, comments, bible, research, history, copilot, tools}));
    EXPECT_EQ(stages[2].openPanel, continuity);
    EXPECT_EQ(stages[3].label, "Prepare");
    EXPECT_EQ(stages[3].hint, "Get it ready to send out");
    EXPECT_EQ(stages[3].rail, (std::vector{continuity, comments, copilot, tools}));
    EXPECT_FALSE(stages[3].openPanel);

    EXPECT_EQ(ids_of(stages[0].screens), (std::vector<std::string>{"outline:board", "outline:canvas", "story-bible:",
                                                                    "characters:", "outline:plot-threads",
                                                                    "outline:timeline"}));
    const auto& revise = stages[2].screens;
    ASSERT_EQ(revise.size(), 4u);
    // The default row includes a screen that needs AI; it is filtered out only when the row is
    // shown.
    EXPECT_EQ(revise[2], (Screen{"analysis:ai-continuity", "analysis", "ai-continuity", "Continuity", true}));
    EXPECT_EQ(revise[0], (Screen{"write:", "write", std::nullopt, "Chapters", false}));
    EXPECT_EQ(stages[3].screens[1].label, "Manuscript health");
    EXPECT_TRUE(stages[3].screens[1].requiresAi);
    // Returns the stage's default screens, not a text.
    EXPECT_EQ(screen_label(Stage::revise), revise);
}

TEST(StageOfScreen, RowThenModeThenDefaultsInStageOrder) {
    struct Case {
        Stage on;
        std::vector<std::string> row;
        const char* id;
        Stage expected;
    };
    // A screen that is in the current row keeps its stage, so "analysis:pacing" stays on draft
    // when pinned there but leads from plan to revise. "analysis:manuscript-health" has the same
    // mode and still goes to prepare. "outline:mood" stays when coming from revise but goes to
    // plan from draft. An id that fits no stage changes nothing.
    const Case cases[] = {
        {Stage::plan, {"outline:board"}, "analysis:pacing", Stage::revise},
        {Stage::plan, {}, "analysis:manuscript-health", Stage::prepare},
        {Stage::plan, {}, "write", Stage::draft},
        {Stage::revise, {}, "outline:mood", Stage::revise},
        {Stage::draft, {"write:"}, "outline:mood", Stage::plan},
        {Stage::draft, {}, "nothing:here", Stage::draft},
        {Stage::draft, {"analysis:pacing"}, "analysis:pacing", Stage::draft},
        {Stage::prepare, {}, "preview:", Stage::prepare},
        {Stage::draft, {}, "publishing:export", Stage::prepare},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stage_row(c.on, c.row, c.id), c.expected) << c.id << " from " << stage_key(c.on);
}

class StoredLayouts : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");
    std::string book;

    void SetUp() override {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
                                        {{"One", "", 0}}, 1);
    }
    // Writes the setting directly, so a test can store ids and damaged text that toggling would
    // never produce.
    void store_layout(const std::string& json) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), "screens:" + book, json);
    }
    std::optional<std::string> stored() {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), "screens:" + book);
    }
    // Gives the ids of the visible screens, which can differ from the stored ones; stored() shows
    // those.
    std::vector<std::string> row(Stage stage) { return ids_of(stage_screen(*library, book, stage).screens); }
    bool customised(Stage stage) { return stage_screen(*library, book, stage).customised; }
};

TEST_F(StoredLayouts, RowsWithoutALayoutShowTheDefaultsWithoutAiScreens) {
    EXPECT_EQ(row(Stage::plan).size(), 6u);
    EXPECT_EQ(row(Stage::draft), std::vector<std::string>{"write:"});
    EXPECT_EQ(row(Stage::revise), (std::vector<std::string>{"write:", "outline:matrix", "analysis:analysis"}));
    EXPECT_EQ(row(Stage::prepare), (std::vector<std::string>{"publishing:home", "preview:", "publishing:export"}));
    for (Stage stage : {Stage::plan, Stage::draft, Stage::revise, Stage::prepare}) EXPECT_FALSE(customised(stage));
    auto lock = library->lock();
    // Gives the ids before filtering: revise has four defaults, of which the visible row above
    // shows three, without "analysis:ai-continuity".
    const auto ids = screen_entry(load_layout(lock.connection(), book), Stage::revise);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"write:", "outline:matrix", "analysis:ai-continuity", "analysis:analysis"}));
}

TEST_F(StoredLayouts, StoredRowsAndDamagedValues) {
    struct Case {
        const char* stored;
        Stage stage;
        std::vector<std::string> row;
        bool customised;
    };
    // Taken before a layout is stored, so this is the default row that several cases fall back to.
    const std::vector<std::string> plan = row(Stage::plan);
    const Case cases[] = {
        {R"({"plan":[]})", Stage::plan, plan, true},
        {R"({"plan":["nope","analysis:ai-continuity"]})", Stage::plan, plan, true},
        {R"({"draft":["outline:mood","outline:mood"]})", Stage::draft, {"outline:mood", "outline:mood"}, true},
        {R"({"draft":["outline:mood","x",null]})", Stage::draft, {"write:"}, false},
        {R"({"revise":["write:",3],"draft":["outline:mood"]})", Stage::revise,
         {"write:", "outline:matrix", "analysis:analysis"}, false},
        {R"({"revise":["write:",3],"draft":["outline:mood"]})", Stage::draft, {"outline:mood"}, true},
        {R"({"revise":"write:"})", Stage::revise, {"write:", "outline:matrix", "analysis:analysis"}, false},
        {R"(["plan"])", Stage::plan, plan, false},
        {"not json at all", Stage::plan, plan, false},
        {"{}", Stage::draft, {"write:"}, false},
    };
    for (const auto& c : cases) {
        store_layout(c.stored);
        EXPECT_EQ(row(c.stage), c.row) << c.stored;
        EXPECT_EQ(customised(c.stage), c.customised) << c.stored;
    }
}

TEST_F(StoredLayouts, AnUnknownBookFailsEveryOperationAndWritesNothing) {
    const std::string gone = "no-such-book";
    // Covers reading and writing alike. The book is checked in each of them, so even a view that
    // would only show defaults fails.
    const std::vector<std::function<void()>> calls = {
        [&] { stage_screen(*library, gone, Stage::plan); },
        [&] { screen_picker(*library, gone, Stage::plan, ""); },
        [&] { toggle_screen(*library, gone, Stage::plan, "outline:mood"); },
        [&] { move_screen(*library, gone, Stage::plan, 0, 1); },
        [&] { reset_stage(*library, gone, Stage::plan); },
    };
    for (const auto& call : calls) EXPECT_EQ(failure(call), "That book isn't in your library anymore.");
    auto lock = library->lock();
    // A layout written for an unknown book would stay behind as a setting without an owner.
    EXPECT_FALSE(store::get_setting(lock.connection(), "screens:" + gone));
}

TEST_F(StoredLayouts, ToggleAddsAndRemovesAndRefusesHiddenScreensSilently) {
    auto result = toggle_screen(*library, book, Stage::draft, "outline:matrix");
    // Without a stored list the toggle starts from the defaults, so "write:" is written out along
    // with the added screen.
    EXPECT_EQ(stored(), R"({"draft":["write:","outline:matrix"]})");
    EXPECT_EQ(ids_of(result.screens), (std::vector<std::string>{"write:", "outline:matrix"}));
    EXPECT_TRUE(result.customised);
    toggle_screen(*library, book, Stage::draft, "outline:matrix");
    // The list now equals the defaults but stays stored; only a reset removes it.
    EXPECT_EQ(stored(), R"({"draft":["write:"]})");

    result = toggle_screen(*library, book, Stage::draft, "write:");
    // Removing the last screen stores an empty list. The row shows the defaults again, yet the
    // stage remains customised and the picker still offers the reset.
    EXPECT_EQ(stored(), R"({"draft":[]})");
    EXPECT_EQ(ids_of(result.screens), std::vector<std::string>{"write:"});
    EXPECT_TRUE(result.customised);
    EXPECT_EQ(screen_picker(*library, book, Stage::draft, "").reset, "Reset Draft to its default screens");

    result = reset_stage(*library, book, Stage::draft);
    // A reset removes the stage's member altogether instead of writing the defaults into it.
    EXPECT_EQ(stored(), "{}");
    EXPECT_FALSE(result.customised);
    EXPECT_FALSE(screen_picker(*library, book, Stage::draft, "").reset);

    // Ids that can't be added are ignored without an error: the result is the unchanged default
    // row of six, and nothing is stored.
    for (const char* hidden : {"analysis:ai-continuity", "analysis:nothing", "outline:"}) {
        result = toggle_screen(*library, book, Stage::plan, hidden);
        EXPECT_FALSE(result.customised) << hidden;
        EXPECT_EQ(result.screens.size(), 6u) << hidden;
    }
    EXPECT_EQ(stored(), "{}");
}

TEST_F(StoredLayouts, ToggleRemovesEveryCopyAndKeepsOtherMembers) {
    store_layout(R"({"zeta":["kept"],"plan":["outline:mood","x:y","outline:mood"],"revise":7})");
    toggle_screen(*library, book, Stage::plan, "outline:mood");
    // Both copies of "outline:mood" are gone, while "x:y" stays although it names no screen. The
    // unknown member "zeta" survives with its list, "revise" is dropped because 7 is no list, and
    // the members are written in alphabetical order.
    EXPECT_EQ(stored(), R"({"plan":["x:y"],"zeta":["kept"]})");
}

TEST_F(StoredLayouts, MovesTakeHiddenIdsAlongWithTheScreenBeforeThem) {
    // The positions count visible screens, and the target is the place the screen has afterwards.
    // Moving 0 to 2 puts the board third, and the defaults are written out in their new order.
    auto result = move_screen(*library, book, Stage::plan, 0, 2);
    EXPECT_EQ(stored(), R"({"plan":["outline:canvas","story-bible:","outline:board","characters:",)"
                        R"("outline:plot-threads","outline:timeline"]})");
    EXPECT_EQ(result.screens[2].id, "outline:board");

    struct Case {
        const char* before;
        uint32_t from, to;
        const char* after;
    };
    // A hidden id travels with the visible screen in front of it. In the first case "zzz" follows
    // the canvas from place 1 to 0. In the second, "analysis:cliches" needs AI and stays behind
    // the board, while "lead" has no visible screen before it and remains at the front. The third
    // shows that positions tell two copies of one id apart.
    const Case cases[] = {
        {R"({"plan":["outline:board","outline:canvas","zzz","story-bible:"]})", 1, 0,
         R"({"plan":["outline:canvas","zzz","outline:board","story-bible:"]})"},
        {R"({"plan":["lead","outline:board","analysis:cliches","outline:canvas"]})", 0, 1,
         R"({"plan":["lead","outline:canvas","outline:board","analysis:cliches"]})"},
        {R"({"plan":["outline:mood","outline:mood","write:"]})", 2, 0,
         R"({"plan":["write:","outline:mood","outline:mood"]})"},
    };
    for (const auto& c : cases) {
        store_layout(c.before);
        move_screen(*library, book, Stage::plan, c.from, c.to);
        EXPECT_EQ(stored(), c.after) << c.before;
    }

    // Equal or out-of-range positions, and a row that only shows its fallback, change nothing.
    for (const char* unchanged : {R"({"plan":["outline:board","outline:canvas"]})", R"({"plan":["x","y"]})"}) {
        store_layout(unchanged);
        // With two visible screens, 2 is already out of range as a source or a target. The row of
        // "x" and "y" shows six default screens, so 1 to 2 would fit what is on display, but it
        // isn't the stored list and can't be reordered.
        for (auto [from, to] : {std::pair{1u, 1u}, {1u, 2u}, {2u, 0u}, {5u, 6u}}) {
            move_screen(*library, book, Stage::plan, from, to);
            EXPECT_EQ(stored(), unchanged);
        }
    }
    store_layout("{}");
    // Three of the four revise defaults are visible, so the target 3 is out of range even though
    // the full list has an entry there.
    move_screen(*library, book, Stage::revise, 2, 3);
    EXPECT_EQ(stored(), "{}");
    move_screen(*library, book, Stage::revise, 1, 0);
    // "analysis:ai-continuity" is hidden behind "outline:matrix" and moves in front of "write:"
    // together with it.
    EXPECT_EQ(stored(), R"({"revise":["outline:matrix","analysis:ai-continuity","write:","analysis:analysis"]})");
}

TEST_F(StoredLayouts, AFailedWriteLeavesTheStoredLayoutAsItWas) {
    // A layout has to exist already, because the trigger below refuses updates and not the first
    // insert of a setting.
    store_layout(R"({"draft":["write:"]})");
    {
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "CREATE TRIGGER refuse BEFORE UPDATE ON app_setting BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    try {
        toggle_screen(*library, book, Stage::draft, "outline:mood");
        ADD_FAILURE() << "the write went through";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Storage);
        // The reason SQLite gives is passed on in brackets inside the library's own sentence.
        EXPECT_EQ(error.message(), "The library couldn't be read or saved (refused).");
    }
    EXPECT_EQ(stored(), R"({"draft":["write:"]})");
    auto lock = library->lock();
    // The failed write must also end its transaction, or the connection would be left inside it
    // for the next operation.
    EXPECT_FALSE(lock.connection().in_transaction());
}

TEST_F(StoredLayouts, PickerSectionsGroupsAndTexts) {
    // The search text is trimmed and matched without regard to case.
    auto picker = screen_picker(*library, book, Stage::plan, "  CANVAS  ");
    // ASSERT ends the test here on a wrong size, before the indexing below could reach past the
    // end.
    ASSERT_EQ(picker.sections.size(), 1u);
    EXPECT_EQ(picker.sections[0].section, "Outline");
    ASSERT_EQ(picker.sections[0].groups.size(), 1u);
    EXPECT_EQ(picker.sections[0].groups[0].group, "");
    // The last value marks the screen as pinned; the canvas belongs to the default plan row, so it
    // is true without a stored layout.
    EXPECT_EQ(picker.sections[0].groups[0].items,
              (std::vector<PickerItem>{{"outline:canvas", "Canvas", true}}));
    EXPECT_FALSE(picker.empty);
    EXPECT_FALSE(picker.reset);

    picker = screen_picker(*library, book, Stage::plan, " ZzQ ");
    EXPECT_TRUE(picker.sections.empty());
    // The message quotes the search as typed, with its capitals but without the outer spaces.
    EXPECT_EQ(picker.empty, "Nothing matches \u201cZzQ\u201d.");

    // The word matches the group name "Main", which the picker gives as an empty heading. It
    // therefore finds the main screens of all these sections.
    picker = screen_picker(*library, book, Stage::plan, "main");
    std::vector<std::string> sections, ids;
    for (const auto& section : picker.sections) {
        sections.push_back(section.section);
        for (const auto& group : section.groups) {
            EXPECT_EQ(group.group, "");
            for (const auto& item : group.items) ids.push_back(item.id);
        }
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"Writing", "Outline", "Characters", "Analysis", "Publishing",
                                                  "Manuscript"}));
    EXPECT_EQ(ids.size(), 14u);
}

TEST_F(StoredLayouts, PickerOffersEveryScreenWithoutAiAndMarksTheRow) {
    // The second id needs AI: it is part of the stored row but must be neither offered nor marked.
    store_layout(R"({"draft":["outline:mood","analysis:cliches"]})");
    const auto picker = screen_picker(*library, book, Stage::draft, "");
    size_t items = 0;
    for (const auto& section : picker.sections)
        for (const auto& group : section.groups)
            for (const auto& item : group.items) {
                ++items;
                EXPECT_FALSE(find_entry(item.id)->requiresAi) << item.id;
                EXPECT_EQ(item.pinned, item.id == "outline:mood") << item.id;
            }
    // The 170 catalogue entries less the 121 that need AI.
    EXPECT_EQ(items, 49u);
    ASSERT_EQ(picker.sections[1].section, "Outline");
    std::vector<std::string> groups;
    for (const auto& group : picker.sections[1].groups) groups.push_back(group.group);
    // The unnamed main group comes first, followed by the named groups of the section.
    EXPECT_EQ(groups, (std::vector<std::string>{"", "Planning boards", "Structure", "Tension & payoff"}));
    EXPECT_EQ(picker.reset, "Reset Draft to its default screens");
}

}  // namespace
}  // namespace quenbar::screens
