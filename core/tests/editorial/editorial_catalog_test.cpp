/*
 * These tests pin the shipped tool catalogue and the functions that read it. One test parses the
 * JSON file directly and then damaged copies of it, while the others go through the loaded
 * catalogue or the lookups, filters, launches and workflow cards built on it. Many expectations
 * are exact counts, positions and labels, so adding, moving or renaming a tool in the data means
 * changing the numbers here too. The last test covers helpers that need no tool data: the
 * suggested workflow, the name of a copy and blank style rules.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "editorial/catalog.h"

namespace quenbar::editorial::catalog {
namespace {

// Binary mode keeps the bytes as they are on disk, with no newline translation. A file that can't
// be opened gives an empty string rather than an error.
std::string data_file(const std::string& name) {
    std::ifstream in(std::string(QUENBAR_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the library's order, so comparing the result with a list checks the sequence as well as
// the members.
std::vector<std::string> ids_of(const ToolLibrary& library) {
    std::vector<std::string> ids;
    for (const auto& tool : library.tools) ids.push_back(tool.id);
    return ids;
}

TEST(EditorialCatalog, EveryPresetHasOneToolInCatalogueOrder) {
    const auto& tools = catalog().tools;
    // An assertion rather than an expectation, because the lines below index up to 22 and must not
    // run on a shorter list.
    ASSERT_EQ(tools.size(), 23u);
    EXPECT_EQ(preset_id(tools[0].preset), "continuity");
    EXPECT_EQ(preset_id(tools[2].preset), "mechanical");
    EXPECT_EQ(preset_id(tools[22].preset), "custom");
    // Casting the tags 1 to 23 relies on the enum being numbered without gaps. Going to the id and
    // back also fails if two presets share an id.
    for (int tag = 1; tag <= 23; ++tag) {
        const auto preset = static_cast<Preset>(tag);
        EXPECT_EQ(preset_from_id(preset_id(preset)), preset);
    }
    EXPECT_EQ(preset_id(Preset::showDontTell), "show-dont-tell");
    EXPECT_EQ(preset_id(Preset::fillerWords), "filler-words");
    // Ids are matched with their case: "style" is an id, "Style" is not.
    EXPECT_FALSE(preset_from_id("Style"));
    std::size_t chapter = 0, manuscript = 0;
    for (const auto& tool : tools) {
        // Each comparison adds 0 or 1, so the sums count the tools of that scope.
        chapter += tool.scope == ToolScope::chapter;
        manuscript += tool.scope == ToolScope::manuscript;
    }
    EXPECT_EQ(chapter, 1u);
    EXPECT_EQ(manuscript, 2u);
    EXPECT_EQ(tools[2].label, "Mechanical cleanup · free");
    EXPECT_EQ(tools[17].label, "Clichés");
    ASSERT_EQ(catalog().workflows.size(), 6u);
    EXPECT_EQ(catalog().workflows[4].steps[2].instructions.substr(0, 30), "Check spelling, punctuation an");
}

TEST(EditorialCatalog, DamagedCataloguesThrow) {
    const std::string good = data_file("catalogs/editorial_tools.json");
    EXPECT_EQ(parse_catalog(good).tools.size(), 23u);
    // Changes only the first occurrence. If the data no longer holds the searched text, find gives
    // npos and replace throws outside EXPECT_THROW, so the test fails instead of parsing an
    // undamaged copy.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // In order: broken JSON, a top level that is not an object, a missing list, a duplicate id, an
    // unknown scope, a label of the wrong type and an unknown preset. EXPECT_THROW also accepts
    // types derived from std::logic_error.
    for (const std::string& bad : {std::string("{"), std::string("[]"), replaced("\"tools\"", "\"tool\""),
                                   replaced("\"id\": \"prose\"", "\"id\": \"continuity\""),
                                   replaced("\"scope\": \"chapter\"", "\"scope\": \"any\""),
                                   replaced("\"label\": \"Pacing\"", "\"label\": 3"),
                                   replaced("\"preset\": \"revision\"", "\"preset\": \"revisions\"")})
        EXPECT_THROW(parse_catalog(bad), std::logic_error) << bad.substr(0, 40);
}

TEST(EditorialCatalog, ToolInformationAndLanguageNotes) {
    const std::string passive_note = "Passive voice detection supports English manuscripts only.";
    const std::string filler_note = "This tool currently supports English manuscripts only.";
    struct Case {
        Preset preset;
        std::optional<std::string> language;
        std::optional<std::string> note;
    };
    // English means the language part is "en" in either case, with or without a region. "eng"
    // starts with the same letters but still gets the note, and so does a book with no language.
    // The sentence check has no note even for German.
    const std::vector<Case> cases{
        {Preset::passive, "fr", passive_note},   {Preset::passive, "en-GB", std::nullopt},
        {Preset::passive, "EN", std::nullopt},   {Preset::passive, "en", std::nullopt},
        {Preset::passive, std::nullopt, passive_note}, {Preset::passive, "eng", passive_note},
        {Preset::fillerWords, "de", filler_note}, {Preset::sentences, "de", std::nullopt},
    };
    for (const auto& c : cases) {
        const ToolInfo info = resolve_tool(c.preset, c.language);
        EXPECT_EQ(info.languageNote, c.note) << c.language.value_or("none");
        // The note only informs: a tool stays free and available when its language doesn't fit, as
        // with passive and "fr".
        EXPECT_TRUE(info.free);
        EXPECT_TRUE(info.available);
    }
    const ToolInfo continuity = resolve_tool(Preset::continuity, "en");
    EXPECT_FALSE(continuity.free);
    EXPECT_FALSE(continuity.available);
    EXPECT_EQ(continuity.costLabel, "AI checks are unavailable in this version.");
    EXPECT_EQ(continuity.scopeLabel, "Whole manuscript");
    EXPECT_EQ(continuity.pinId, "tool:continuity");
    EXPECT_EQ(resolve_tool(Preset::style, "en").costLabel, "Free");
}

TEST(EditorialCatalog, ToolLibraryByTaskAndSearch) {
    // This listing holds just the five checks that run locally, which is why the "free" filter
    // further down gives the same ids as "all".
    const ToolLibrary local = tool_library(ToolFilter::all, "all", "", "en");
    EXPECT_EQ(ids_of(local), (std::vector<std::string>{"mechanical", "style", "filler-words", "passive", "sentences"}));
    ASSERT_EQ(local.tasks.size(), 3u);
    EXPECT_EQ(local.tasks[0].label, "All tasks");
    EXPECT_EQ(local.tasks[2].task, "Copyedit");
    EXPECT_EQ(ids_of(tool_library(ToolFilter::free, "all", "", "en")), ids_of(local));

    // Unlike tool_library, this lists the full catalogue and shows AI tools as available, with the
    // provider as their cost. The same continuity preset is unavailable when it comes from
    // resolve_tool.
    const ToolLibrary all = tool_filters("all", "", "en");
    ASSERT_EQ(all.tools.size(), 23u);
    EXPECT_EQ(all.tasks.size(), 5u);
    EXPECT_EQ(all.tools[0].costLabel, "Writing AI provider");
    EXPECT_TRUE(all.tools[0].available);
    EXPECT_EQ(all.tools[2].costLabel, "Free");
    // The named tasks add up to 25 for 23 tools, so a tool can be counted under more than one. An
    // empty task works like "all", and an unknown one gives an empty list rather than an error.
    const std::vector<std::pair<std::string, std::size_t>> tasks{
        {"Story review", 11}, {"Line edit", 10}, {"Copyedit", 2}, {"Revision", 1}, {"", 23},
        {"Custom editorial rules", 1}, {"Nothing", 0}};
    for (const auto& [task, count] : tasks) EXPECT_EQ(tool_filters(task, "", "en").tools.size(), count) << task;
    EXPECT_EQ(ids_of(tool_filters("Revision", "", "en")), std::vector<std::string>{"revision"});
    // Spaces around the query are ignored. A hit need not be in the id, as "character" shows.
    EXPECT_EQ(ids_of(tool_filters("all", "  POV ", "en")), (std::vector<std::string>{"pov-check", "character"}));
    EXPECT_EQ(ids_of(tool_filters("all", "dialogue", "en")), (std::vector<std::string>{"prose", "dialogue", "cliches"}));
    const ToolLibrary none = tool_filters("all", "zebra", "en");
    EXPECT_TRUE(none.tools.empty());
    // The message is set when nothing matched and stays unset when there are tools to show.
    EXPECT_EQ(none.emptyMessage, "No tools match your search.");
    EXPECT_FALSE(all.emptyMessage);
}

TEST(EditorialCatalog, LaunchesCardsAndTemplates) {
    // The saved template has no steps of its own. Launching it must still give one step, made from
    // its preset.
    const std::vector<EditorTemplate> saved{{"t1", "Mine", Preset::tone, "Be kind.", {}, {}, ""}};
    const auto passive = launch("tool:passive", saved);
    ASSERT_TRUE(passive);
    EXPECT_EQ(passive->name, "Passive Voice");
    ASSERT_EQ(passive->steps.size(), 1u);
    // Pins need a known prefix and an exact id after it. A near miss, a bare name, an unknown
    // saved id and a prefix with nothing behind it are all refused.
    for (const std::string pin : {"tool:passives", "quick", "saved:t2", "workflow:", "tool:"})
        EXPECT_FALSE(launch(pin, saved)) << pin;
    const auto mine = launch("saved:t1", saved);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->steps.size(), 1u);
    EXPECT_EQ(mine->steps[0].preset, Preset::tone);
    EXPECT_EQ(mine->instructions, "Be kind.");
    const auto copyedit = launch("workflow:copyedit", saved);
    ASSERT_TRUE(copyedit);
    ASSERT_EQ(copyedit->steps.size(), 3u);
    EXPECT_FALSE(copyedit->steps[2].instructions.empty());

    // A built-in workflow becomes a template with an empty id and no rules. The full pin is
    // needed: the bare "revision" finds nothing.
    const auto revision = workflow_template("workflow:revision");
    ASSERT_TRUE(revision);
    EXPECT_EQ(revision->preset, Preset::revision);
    EXPECT_EQ(revision->steps.size(), 3u);
    EXPECT_TRUE(revision->id.empty());
    EXPECT_TRUE(revision->rules.empty());
    EXPECT_FALSE(workflow_template("revision"));
    EXPECT_FALSE(workflow_template("workflow:none"));

    const WorkflowCard quick = workflow_card(*launch("workflow:quick", {}), std::nullopt, std::nullopt);
    EXPECT_TRUE(quick.suggested);
    EXPECT_TRUE(quick.runnable);
    EXPECT_EQ(quick.footer, "Free · runs on this computer");
    // Every step here needs AI, so nothing can run. The line workflow below shows the same footer
    // yet is runnable, so the footer alone doesn't tell whether a card can start.
    const WorkflowCard story = workflow_card(*launch("workflow:story", {}), "d", std::nullopt);
    EXPECT_FALSE(story.runnable);
    EXPECT_FALSE(story.suggested);
    EXPECT_EQ(story.footer, "Available steps run on this computer. AI steps are skipped.");
    for (const auto& step : story.steps) EXPECT_EQ(step.note, "AI checks are unavailable in this version.");
    const WorkflowCard line = workflow_card(*launch("workflow:line", {}), std::nullopt, "t");
    EXPECT_TRUE(line.runnable);
    EXPECT_EQ(line.footer, story.footer);
    EXPECT_EQ(line.templateId, "t");
}

TEST(EditorialCatalog, SuggestedWorkflowsCopyNamesAndBlankRules) {
    // When several words match, copy wins over line and line wins over story. An unknown or empty
    // service falls back to quick, and so does a known one when AI is off.
    const std::vector<std::tuple<std::string, bool, std::string>> cases{
        {"Continuity review", true, "workflow:continuity"}, {"Developmental edit", true, "workflow:story"},
        {"Copyedit", true, "workflow:copyedit"},            {"Manuscript evaluation", true, "workflow:quick"},
        {"Book coaching", true, "workflow:quick"},          {"line and copy", true, "workflow:copyedit"},
        {"story line", true, "workflow:line"},              {"", true, "workflow:quick"},
        {"Proofread", true, "workflow:copyedit"},           {"Copyedit", false, "workflow:quick"}};
    for (const auto& [service, ai, key] : cases) EXPECT_EQ(workflow_key(service, ai), key) << service;

    // The suffix takes 7 characters, so 113 letters are kept and the result is exactly 120 long.
    const std::string long_name(120, 'n');
    EXPECT_EQ(copy_name(long_name), std::string(113, 'n') + " (Copy)");
    // The emoji would begin within the 113 places but end beyond them. It is dropped whole instead
    // of being split, leaving 112 letters.
    const std::string split = std::string(112, 'n') + "\U0001F600";
    EXPECT_EQ(copy_name(split), std::string(112, 'n') + " (Copy)");
    // The name is not trimmed, so its own trailing space stays in front of the suffix.
    EXPECT_EQ(copy_name(" Mine "), " Mine  (Copy)");

    const StyleRule a = new_style_rule();
    const StyleRule b = new_style_rule();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_EQ(a.category, "Style");
    EXPECT_FALSE(a.approved);
    EXPECT_FALSE(a.sourceFindingId);
}

}  // namespace
}  // namespace quenbar::editorial::catalog
