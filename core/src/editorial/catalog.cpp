/*
 * Holds the tool catalogue and answers questions about it: which presets exist, which run locally,
 * what a pin id launches and how a workflow is shown. parse_catalog validates the embedded JSON
 * and catalog() keeps the result, which the lookups read. Presets and their text ids convert
 * through one array, and pin ids with the prefixes "tool:", "saved:" and "workflow:" tie the
 * listed tools and workflows to launch. Damaged catalogue data raises a logic_error, while an
 * unknown id from a caller gives an empty result.
 */
#include "editorial/catalog.h"

#include <array>
#include <stdexcept>

#include "editorial/spacing.h"
#include "editorial_catalogs.h"
#include "shared/safe_json.h"
#include "store/ids.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::catalog {

namespace {

using safe_json::Value;

// The order is the enum's numbering, which starts at 1: entry 0 stands for value 1 and entry 22
// for value 23. Moving an entry would give presets each other's ids.
constexpr std::array<const char*, 23> preset_ids{
    "continuity", "developmental", "character",    "timeline",    "prose",
    "custom",     "style",         "revision",     "mechanical",  "passive",
    "sentences",  "dialogue",      "pacing",       "show-dont-tell", "pov-check",
    "character-consistency", "scene-purpose", "plot-logic", "backstory", "filler-words",
    "cliches",    "chapter-hooks", "tone"};

constexpr const char* unavailable = "AI checks are unavailable in this version.";

// Being noreturn lets callers such as scope_from end on it without a return value.
[[noreturn]] void defect(const std::string& what) {
    throw std::logic_error("The editorial tool catalogue is damaged: " + what);
}

const std::string& text_member(const Value& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) defect(std::string("no text ") + key);
    return it->get_ref<const std::string&>();
}

const Value& list_member(const Value& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) defect(std::string("no list ") + key);
    return *it;
}

Preset preset_member(const Value& object, const char* key) {
    const auto preset = preset_from_id(text_member(object, key));
    if (!preset) defect("unknown preset " + text_member(object, key));
    return *preset;
}

ToolScope scope_from(const std::string& text) {
    if (text == "flexible") return ToolScope::flexible;
    if (text == "chapter") return ToolScope::chapter;
    if (text == "manuscript") return ToolScope::manuscript;
    defect("unknown scope " + text);
}

std::string scope_label(ToolScope scope) {
    switch (scope) {
    case ToolScope::flexible: return "Chapter, passage, or manuscript";
    case ToolScope::chapter: return "Chapter or manuscript";
    case ToolScope::manuscript: return "Whole manuscript";
    }
    return {};
}

// parse_catalog demands a tool for each listed preset, so the search fails just for a value
// outside that list.
const Tool& tool_of(Preset preset) {
    for (const auto& tool : catalog().tools)
        if (tool.preset == preset) return tool;
    defect("no tool for " + preset_id(preset));
}

// substr cuts a shorter text without throwing, so no length test is needed.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A task is normally a category name, with two special cases: Copyedit also picks two presets
// whatever their category, and Revision stands for the category Revisions. A task that fits
// neither way hides the tool.
bool task_matches(const std::string& task, const Tool& tool) {
    if (task.empty() || task == "all" || task == tool.category) return true;
    if (task == "Copyedit") return tool.preset == Preset::style || tool.preset == Preset::mechanical;
    if (task == "Revision") return tool.category == "Revisions";
    return false;
}

// A template without steps launches as one step of its own preset, so the result has at least one
// step.
ToolLaunch template_launch(const std::string& pin_id, const EditorTemplate& source) {
    ToolLaunch out{pin_id, source.name, source.steps, source.instructions};
    if (out.steps.empty()) out.steps.push_back(WorkflowStep{source.preset, ""});
    return out;
}

}  // namespace

// Each listed preset must have exactly one tool, and each tool a known preset; a missing, repeated
// or unknown one is a defect. Repeated JSON keys are refused at the parse.
Catalog parse_catalog(std::string_view json) {
    const auto root = safe_json::parse_whole(json, safe_json::Keys::refuse_repeated);
    if (!root || !root->is_object()) defect("not a JSON object");
    Catalog out;
    std::array<bool, preset_ids.size()> seen{};
    for (const Value& item : list_member(*root, "tools")) {
        if (!item.is_object()) defect("a tool is not an object");
        Tool tool{preset_member(item, "id"), text_member(item, "label"), text_member(item, "description"),
                  text_member(item, "category"), scope_from(text_member(item, "scope"))};
        // preset_member has already limited the value to 1 through 23, so the subtraction lands on
        // 0 through 22.
        auto& flag = seen[static_cast<std::size_t>(tool.preset) - 1];
        if (flag) defect("two tools for " + preset_id(tool.preset));
        flag = true;
        out.tools.push_back(std::move(tool));
    }
    for (const bool flag : seen)
        if (!flag) defect("a preset without a tool");
    for (const Value& item : list_member(*root, "workflows")) {
        if (!item.is_object()) defect("a workflow is not an object");
        Starter starter{text_member(item, "id"), text_member(item, "name"), text_member(item, "description"), {},
                        text_member(item, "instructions")};
        for (const Value& step : list_member(item, "steps")) {
            if (!step.is_object()) defect("a step is not an object");
            starter.steps.push_back(WorkflowStep{preset_member(step, "preset"), text_member(step, "instructions")});
        }
        out.workflows.push_back(std::move(starter));
    }
    return out;
}

const Catalog& catalog() {
    // A throwing first read leaves the static unset, so the next call tries again.
    static const Catalog table = parse_catalog(embedded::editorial_tool_catalog());
    return table;
}

// A value of 0 wraps to the largest size_t when 1 is subtracted, so the one upper bound test also
// catches it and gives an empty id.
std::string preset_id(Preset preset) {
    const auto index = static_cast<std::size_t>(preset) - 1;
    return index < preset_ids.size() ? preset_ids[index] : "";
}

// Inverse of preset_id: "developmental" sits at index 1 and gives value 2. Case must match.
std::optional<Preset> preset_from_id(std::string_view id) {
    for (std::size_t i = 0; i < preset_ids.size(); ++i)
        if (id == preset_ids[i]) return static_cast<Preset>(i + 1);
    return std::nullopt;
}

// This list decides more than a label: it sets free and available in resolve_tool, and which tools
// remain when AI is not allowed.
bool is_local(Preset preset) {
    return preset == Preset::style || preset == Preset::mechanical || preset == Preset::passive ||
           preset == Preset::sentences || preset == Preset::fillerWords;
}

// A missing language counts as "und" and so as not English. "en-GB" and "EN" pass through their
// primary part; "eng" fails on its length.
bool is_english(const std::optional<std::string>& language) {
    const std::string tag = language.value_or("und");
    const std::string primary = tag.substr(0, tag.find('-'));
    return primary.size() == 2 && lower_ascii(primary) == "en";
}

// Describes the tool as if AI were not allowed, so a non-local preset comes out unavailable;
// tool_filter_options raises that afterwards when AI is allowed.
ToolInfo resolve_tool(Preset preset, const std::optional<std::string>& manuscript_language) {
    const Tool& tool = tool_of(preset);
    ToolInfo info;
    info.preset = preset;
    info.id = preset_id(preset);
    info.label = tool.label;
    info.description = tool.description;
    info.category = tool.category;
    info.free = is_local(preset);
    info.available = info.free;
    info.scope = tool.scope;
    info.scopeLabel = scope_label(tool.scope);
    info.costLabel = info.free ? "Free" : unavailable;
    // The note just informs; availability stays as set above for other languages.
    if (!is_english(manuscript_language)) {
        if (preset == Preset::passive) info.languageNote = "Passive voice detection supports English manuscripts only.";
        if (preset == Preset::fillerWords) info.languageNote = "This tool currently supports English manuscripts only.";
    }
    info.pinId = "tool:" + info.id;
    return info;
}

ToolLibrary tool_filter_options(bool ai_allowed, const std::string& task, const std::string& search,
                                const std::optional<std::string>& manuscript_language) {
    // An empty search gives an empty needle, which is found in every haystack, so the search hides
    // nothing.
    const std::string needle = text::to_lower(spacing::trim(search));
    ToolLibrary out;
    for (const Tool& tool : catalog().tools) {
        const bool free = is_local(tool.preset);
        if (!ai_allowed && !free) continue;
        if (!task_matches(task, tool)) continue;
        const std::string haystack = text::to_lower(tool.label + " " + tool.description + " " + tool.category);
        if (haystack.find(needle) == std::string::npos) continue;
        ToolInfo info = resolve_tool(tool.preset, manuscript_language);
        if (ai_allowed && !free) {
            info.available = true;
            info.costLabel = "Writing AI provider";
        }
        out.tools.push_back(std::move(info));
    }
    const std::vector<std::string> tasks = ai_allowed
        ? std::vector<std::string>{"all", "Story review", "Line edit", "Copyedit", "Revision"}
        : std::vector<std::string>{"all", "Line edit", "Copyedit"};
    for (const auto& value : tasks) out.tasks.push_back(TaskChip{value, value == "all" ? "All tasks" : value});
    if (out.tools.empty()) out.emptyMessage = "No tools match your search.";
    return out;
}

ToolLibrary tool_filters(const std::string& task, const std::string& search,
                         const std::optional<std::string>& manuscript_language) {
    return tool_filter_options(true, task, search, manuscript_language);
}

ToolLibrary tool_library(ToolFilter, const std::string& task, const std::string& search,
                         const std::optional<std::string>& manuscript_language) {
    return tool_filter_options(false, task, search, manuscript_language);
}

// The prefix picks the lookup: 5 characters are cut for "tool:", 6 for "saved:". Anything else is
// tried as a starter workflow with its prefix left on, because workflow_template compares the full
// key.
std::optional<ToolLaunch> launch(const std::string& pin_id, const std::vector<EditorTemplate>& templates) {
    if (starts_with(pin_id, "tool:")) {
        const auto preset = preset_from_id(std::string_view(pin_id).substr(5));
        if (!preset) return std::nullopt;
        return ToolLaunch{pin_id, tool_of(*preset).label, {WorkflowStep{*preset, ""}}, ""};
    }
    if (starts_with(pin_id, "saved:")) {
        const std::string_view id = std::string_view(pin_id).substr(6);
        for (const auto& saved : templates)
            if (saved.id == id) return template_launch(pin_id, saved);
        return std::nullopt;
    }
    const auto starter = workflow_template(pin_id);
    if (!starter) return std::nullopt;
    return template_launch(pin_id, *starter);
}

// Each step is judged by resolve_tool, so non-local steps are marked unavailable. One available
// step makes the card runnable: with style followed by continuity the first can run, and the
// footer says AI steps are skipped.
WorkflowCard workflow_card(const ToolLaunch& launch, const std::optional<std::string>& description,
                           const std::optional<std::string>& template_id) {
    WorkflowCard card;
    card.pinId = launch.pinId;
    card.name = launch.name;
    card.templateId = template_id;
    card.description = description;
    bool any_unavailable = false;
    for (const auto& step : launch.steps) {
        // No language is passed, since availability does not depend on it and the card does not
        // carry the language note.
        const ToolInfo tool = resolve_tool(step.preset, std::nullopt);
        StepInfo info{step.preset, tool.label, tool.description, tool.available, std::nullopt};
        if (!info.available) {
            info.note = unavailable;
            any_unavailable = true;
        } else {
            card.runnable = true;
        }
        card.steps.push_back(std::move(info));
    }
    card.footer = any_unavailable ? "Available steps run on this computer. AI steps are skipped."
                                  : "Free · runs on this computer";
    card.suggested = launch.pinId == "workflow:quick";
    return card;
}

std::optional<EditorTemplate> workflow_template(const std::string& key) {
    for (const auto& starter : catalog().workflows) {
        if (key != "workflow:" + starter.id) continue;
        // A starter without steps falls back to continuity, which template_launch then turns into
        // the single step.
        const Preset first = starter.steps.empty() ? Preset::continuity : starter.steps.front().preset;
        return EditorTemplate{"", starter.name, first, starter.instructions, starter.steps, {}, ""};
    }
    return std::nullopt;
}

// Keeps at most 113 UTF-16 units of the name; the 7 units of the suffix bring the copy to 120 at
// most.
std::string copy_name(const std::string& name) {
    std::size_t pos = 0;
    std::size_t kept = 0;
    uint32_t units = 0;
    while (pos < name.size()) {
        const char32_t c = text_helpers::next_char(name, pos);
        units += c > 0xFFFF ? 2 : 1;
        if (units > 113) break;
        // Moves on once a whole character fits, so none is split: after 112 units a character
        // above 0xFFFF would make 114 and is left out.
        kept = pos;
    }
    return name.substr(0, kept) + " (Copy)";
}

std::string workflow_key(const std::string& service, bool ai_allowed) {
    if (!ai_allowed) return "workflow:quick";
    const std::string lowered = text::to_lower(service);
    // The first word found wins, so order counts: "Copy and line edit" gives copyedit, not line.
    // Stems such as "revis" catch both revise and revision.
    constexpr std::array<std::pair<const char*, const char*>, 7> words{{{"copy", "copyedit"},
                                                                        {"proof", "copyedit"},
                                                                        {"line", "line"},
                                                                        {"revis", "revision"},
                                                                        {"develop", "story"},
                                                                        {"story", "story"},
                                                                        {"continuity", "continuity"}}};
    for (const auto& [word, id] : words)
        if (lowered.find(word) != std::string::npos) return std::string("workflow:") + id;
    return "workflow:quick";
}

// Sets a fresh id and the category; the other fields keep their defaults.
StyleRule new_style_rule() {
    StyleRule rule;
    rule.id = store::new_id();
    rule.category = "Style";
    return rule;
}

}  // namespace quenbar::editorial::catalog
