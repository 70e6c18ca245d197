/*
 * Checks how the editorial workbench keeps its settings, pinned tools and saved workflow
 * templates, which are stored as JSON text in app_setting. Some tests write that text directly, to
 * show what reading repairs, drops or replaces with defaults. Others go through the saving
 * functions and compare the returned state, the stored text and the refusal messages. Reading is
 * lenient where saving is strict: a duplicate pin is dropped on read but refused on save.
 * Templates and pins are linked by id, so renaming keeps a pin and deleting removes it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/core_error.h"
#include "editorial/catalog_workbench.h"
#include "store/settings.h"
#include "support/editorial_library.h"

namespace quenbar::editorial::catalog {
namespace {

struct WorkbenchTest : ::testing::Test {
    testing::EditorialLibrary lib;
    // Refers into lib, so lib has to stay declared above it.
    store::Library& library = *lib.library;

    // Writes the raw value without the checks of the saving functions, which lets a test store
    // text they would refuse. The lock ends with the call, before the test goes on to read the
    // workbench.
    void store_text(const std::string& key, const std::string& value) {
        auto lock = library.lock();
        store::set_setting(lock.connection(), key, value);
    }
    // Returns the message of a CoreError, or an empty string when the call succeeds, so a missing
    // refusal fails the comparison. Other exception types pass through and fail the test.
    std::string refusal(const std::function<void()>& call) {
        try {
            call();
        } catch (const CoreError& error) {
            return error.what();
        }
        return "";
    }
    // Sets values that saving is expected to change: the preset is tone whatever the steps are,
    // and the instructions have spaces around them. An empty preset list gives a template without
    // steps.
    EditorTemplate draft(const std::string& name, std::vector<Preset> presets) {
        EditorTemplate t;
        t.name = name;
        t.preset = Preset::tone;
        for (const auto preset : presets) t.steps.push_back({preset, "  Look closely.  "});
        return t;
    }
};

// Leaving out report_introduction is what makes a template unreadable in these tests. The bracket
// before the quote closes the raw string, so the name for id a is T a.
std::string template_json(const std::string& id, bool with_introduction) {
    return R"({"id":")" + id + R"(","name":"T )" + id + R"(","preset":"style","instructions":"",)" +
           R"("steps":[{"preset":"style","instructions":""}],"rules":[])" +
           (with_introduction ? R"(,"report_introduction":"Hello")" : "") + "}";
}

TEST_F(WorkbenchTest, ANewLibraryHasTheDefaults) {
    const Workbench workbench = workbench_settings(library);
    EXPECT_EQ(workbench.settings, default_workflow());
    EXPECT_TRUE(workbench.templates.empty());
    const auto buttons = surface_tools(library, PinSurface::chapter);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].name, "Quick checks · free");
    EXPECT_FALSE(buttons[0].isTool);
    EXPECT_EQ(buttons[0].unpinLabel, "Unpin Quick checks · free");
    EXPECT_TRUE(surface_tools(library, PinSurface::overview).empty());
    EXPECT_EQ(template_text(3), "3 / 8");
    // Reading the defaults must not store them.
    EXPECT_EQ(lib.sql("SELECT COUNT(*) FROM app_setting WHERE key LIKE 'editorial.%'"), "0\n");
}

TEST_F(WorkbenchTest, OneUnreadableTemplateCostsOnlyItself) {
    // Template b lacks its introduction, so it is dropped from the list while its neighbours a and
    // c are still read.
    store_text("editorial.templates",
               "[" + template_json("a", true) + "," + template_json("b", false) + "," + template_json("c", true) + "]");
    store_text("editorial.workbench",
               R"({"landing":"overview","chapters":false,"inspector":true,"inspector_side":"start",)"
               R"("inspector_width":"wide","reading_width":"wide","text_size":"large","density":"compact",)"
               R"("chapter_pins":["saved:a","saved:b","saved:c"],"overview_pins":[]})");
    Workbench workbench = workbench_settings(library);
    ASSERT_EQ(workbench.templates.size(), 2u);
    EXPECT_EQ(workbench.templates[0].id, "a");
    EXPECT_EQ(workbench.templates[1].id, "c");
    // The pin for b goes with its template, and the remaining pins keep their order.
    EXPECT_EQ(workbench.settings.chapterPins, (std::vector<std::string>{"saved:a", "saved:c"}));
    EXPECT_EQ(workbench.settings.landing, Landing::overview);

    // The next save of anything keeps the two that read.
    set_surface_pins(library, "tool:passive", PinSurface::overview);
    // Changing a pin also rewrote the template list: three entries were stored, and the two
    // readable ones are left. The text of b is gone from the database after this.
    EXPECT_EQ(lib.sql("SELECT json_array_length(value) FROM app_setting WHERE key='editorial.templates'"), "2\n");
    EXPECT_EQ(workbench_settings(library).templates.size(), 2u);
}

TEST_F(WorkbenchTest, StoredSettingsAndPinsAreRepairedOnRead) {
    // A duplicate, an unknown pin and fourteen valid ones.
    std::string pins = R"(["tool:style","tool:style","tool:nothing")";
    // These 13 ids and the style pin make 14 distinct valid pins, two more than a surface holds.
    for (const char* id : {"continuity", "developmental", "character", "timeline", "prose", "custom", "revision",
                           "mechanical", "passive", "sentences", "dialogue", "pacing", "tone"})
        pins += std::string(",\"tool:") + id + "\"";
    pins += "]";
    // Starts without a brace and ends in a comma, so the cases can put their own landing before it
    // and their own pins after it.
    const std::string base = R"("chapters":true,"inspector":true,"inspector_side":"end","inspector_width":"compact",)"
                             R"("reading_width":"focused","text_size":"normal","density":"comfortable",)";
    store_text("editorial.workbench", "{\"landing\":\"overview\"," + base + "\"chapter_pins\":" + pins +
                                          ",\"overview_pins\":[]}");
    const auto read = workbench_settings(library).settings.chapterPins;
    ASSERT_EQ(read.size(), 12u);
    EXPECT_EQ(read[0], "tool:style");
    EXPECT_EQ(read[1], "tool:continuity");
    // The list is cut after the duplicate and the unknown pin are removed. Style takes place 0 and
    // the first eleven ids fill 1 to 11, so dialogue is last, and pacing and tone fall away.
    EXPECT_EQ(read[11], "tool:dialogue");
    // A missing field, an unknown landing and text after the closing brace are not repaired one by
    // one: each brings back the complete defaults. The chapter pins here are empty, unlike the
    // default, so a partly accepted value would be noticed.
    for (const std::string& bad : {"{\"landing\":\"overview\"," + base + "\"chapter_pins\":[]}",
                                   "{\"landing\":\"sideways\"," + base + "\"chapter_pins\":[],\"overview_pins\":[]}",
                                   "{\"landing\":\"overview\"," + base + "\"chapter_pins\":[],\"overview_pins\":[]} x"}) {
        store_text("editorial.workbench", bad);
        EXPECT_EQ(workbench_settings(library).settings, default_workflow()) << bad;
    }
}

TEST_F(WorkbenchTest, PinningAndSavingSettings) {
    Workbench w = set_surface_pins(library, "tool:passive", PinSurface::overview);
    EXPECT_EQ(w.settings.overviewPins, std::vector<std::string>{"tool:passive"});
    // The call is a toggle: pinning the same tool again takes it off.
    EXPECT_TRUE(set_surface_pins(library, "tool:passive", PinSurface::overview).settings.overviewPins.empty());
    // An unknown tool, a template that doesn't exist and a name without its prefix give the same
    // refusal.
    for (const char* pin : {"tool:nothing", "saved:gone", "quick"})
        EXPECT_EQ(refusal([&] { set_surface_pins(library, pin, PinSurface::chapter); }),
                  "Choose valid, unique tools or workflows to pin.");

    WorkbenchSettings settings = default_workflow();
    settings.chapterPins.clear();
    for (const char* id : {"continuity", "developmental", "character", "timeline", "prose", "custom", "revision",
                           "mechanical", "passive", "sentences", "dialogue", "pacing"})
        settings.chapterPins.push_back(std::string("tool:") + id);
    save_workbench_settings(library, settings);
    // All twelve places are taken, so one more is refused. Taking off a tool that is already
    // pinned still works on a full surface and leaves 11.
    EXPECT_EQ(refusal([&] { set_surface_pins(library, "tool:tone", PinSurface::chapter); }),
              "Pin up to 12 tools or workflows per surface.");
    EXPECT_EQ(set_surface_pins(library, "tool:pacing", PinSurface::chapter).settings.chapterPins.size(), 11u);

    // Starts from the local copy, which still has its twelve pins, and adds two, so the saved list
    // would hold 14.
    WorkbenchSettings thirteen = settings;
    thirteen.chapterPins.push_back("tool:tone");
    thirteen.chapterPins.push_back("tool:cliches");
    EXPECT_EQ(refusal([&] { save_workbench_settings(library, thirteen); }), "Pin up to 12 tools or workflows per surface.");
    WorkbenchSettings twice = default_workflow();
    twice.chapterPins = {"tool:tone", "tool:tone"};
    EXPECT_EQ(refusal([&] { save_workbench_settings(library, twice); }), "Choose valid, unique tools or workflows to pin.");
    // A pin must be unique on its own surface only: the default chapter pin may appear on the
    // overview as well.
    WorkbenchSettings both = default_workflow();
    both.overviewPins = {"workflow:quick"};
    both.density = Density::compact;
    EXPECT_EQ(save_workbench_settings(library, both).settings, both);
    // Fixes the field names and their order in the stored text. The fields left at their defaults
    // are written too, which matters because reading turns down text with a missing field. The
    // last newline comes from the query helper.
    EXPECT_EQ(lib.sql("SELECT value FROM app_setting WHERE key='editorial.workbench'"),
              R"({"landing":"read","chapters":true,"inspector":true,"inspector_side":"end","inspector_width":"compact",)"
              R"("reading_width":"focused","text_size":"normal","density":"compact","chapter_pins":["workflow:quick"],)"
              R"("overview_pins":["workflow:quick"]})"
              "\n");
}

TEST_F(WorkbenchTest, SavingAndDeletingTemplates) {
    std::vector<Preset> nine;
    // Builds presets from their numbers, 1 to 9, to get one check more than a workflow allows.
    for (int tag = 1; tag <= 9; ++tag) nine.push_back(static_cast<Preset>(tag));
    const std::vector<std::pair<EditorTemplate, std::string>> refusals{
        {draft("Mine", {}), "A workflow supports between 1 and 8 checks."},
        {draft("Mine", nine), "A workflow supports between 1 and 8 checks."},
        {draft("   ", {Preset::style}), "Give your workflow a name."},
        {draft(" " + std::string(121, 'n') + " ", {Preset::style}), "Text must be no longer than 120 characters."},
        {draft("Mine", {Preset::style, Preset::tone, Preset::style}), "Choose each workflow check only once."},
    };
    for (const auto& [t, message] : refusals) EXPECT_EQ(refusal([&] { save_template(library, t); }), message) << message;
    // Eight checks are exactly the upper limit. This template stays in the library at index 0,
    // which is why the next one is found at index 1.
    nine.pop_back();
    EXPECT_NO_THROW(save_template(library, draft("Eight", nine)));

    EditorTemplate mine = draft("  Mine ", {Preset::mechanical, Preset::tone});
    mine.rules = {StyleRule{"", "Style", " grey ", "gray", "", false, std::nullopt}};
    Workbench w = save_template(library, mine);
    ASSERT_EQ(w.templates.size(), 2u);
    const EditorTemplate stored = w.templates[1];
    // A new template comes in without an id and is given one of 36 characters.
    EXPECT_EQ(stored.id.size(), 36u);
    EXPECT_EQ(stored.name, "Mine");
    // The preset follows the first step, replacing the tone that draft had set.
    EXPECT_EQ(stored.preset, Preset::mechanical);
    EXPECT_EQ(stored.steps[0].instructions, "Look closely.");
    // The name and the instructions are trimmed, but a rule's term keeps its spaces.
    EXPECT_EQ(stored.rules[0].term, " grey ");
    EXPECT_EQ(workbench_settings(library).templates[1], stored);

    // Pinned on both surfaces, so that deleting the template later has to clear both lists.
    set_surface_pins(library, "saved:" + stored.id, PinSurface::chapter);
    set_surface_pins(library, "saved:" + stored.id, PinSurface::overview);
    EXPECT_EQ(tool_catalog(library, "saved:" + stored.id)->steps.size(), 2u);
    // The copy carries the stored id, so saving it replaces the template in place. Pins hold the
    // id and not the name, so they stay and show the new name.
    EditorTemplate renamed = stored;
    renamed.name = "Renamed";
    w = save_template(library, renamed);
    EXPECT_EQ(w.templates[1].name, "Renamed");
    EXPECT_EQ(w.settings.overviewPins, std::vector<std::string>{"saved:" + stored.id});
    EXPECT_EQ(surface_tools(library, PinSurface::overview)[0].name, "Renamed");

    const WorkflowLibrary local = workflow_list(library, "any", false);
    EXPECT_EQ(local.saved.size(), 2u);
    // The last argument decides how many starters are offered: four when false, six when true.
    ASSERT_EQ(local.starters.size(), 4u);
    EXPECT_EQ(local.starters[1].pinId, "workflow:line");
    EXPECT_EQ(local.saved[1].templateId, stored.id);
    EXPECT_EQ(workflow_list(library, "", true).starters.size(), 6u);

    w = delete_template(library, stored.id);
    EXPECT_EQ(w.templates.size(), 1u);
    // The default pin stays; only the pin of the deleted template is removed.
    EXPECT_EQ(w.settings.chapterPins, std::vector<std::string>{"workflow:quick"});
    EXPECT_TRUE(w.settings.overviewPins.empty());
    EXPECT_EQ(refusal([&] { delete_template(library, stored.id); }), "Workflow not found.");
    EXPECT_FALSE(tool_catalog(library, "saved:" + stored.id));

    // The template named Eight is still there, so 29 more bring the library to its limit of 30.
    for (int i = 1; i < 30; ++i) save_template(library, draft("T" + std::to_string(i), {Preset::style}));
    EXPECT_EQ(refusal([&] { save_template(library, draft("One more", {Preset::style})); }), "Save up to 30 templates.");
    EditorTemplate first = workbench_settings(library).templates[0];
    first.name = "First again";
    // An existing id replaces its template and adds none, so saving still works when the library
    // is full.
    EXPECT_EQ(save_template(library, first).templates[0].name, "First again");
}

}  // namespace
}  // namespace quenbar::editorial::catalog
