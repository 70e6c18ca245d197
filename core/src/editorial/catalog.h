#pragma once
// The editorial checks an editor can run: the 23 presets with their text ids, the
// tool catalogue and the starter workflows, and the cards, launches and templates
// built from them. Nothing here touches the library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::editorial::catalog {

struct Tool {
    Preset preset = Preset::continuity;
    std::string label;
    std::string description;
    std::string category;
    ToolScope scope = ToolScope::flexible;
};

struct Starter {
    std::string id;
    std::string name;
    std::string description;
    std::vector<WorkflowStep> steps;
    std::string instructions;
};

struct Catalog {
    std::vector<Tool> tools;
    std::vector<Starter> workflows;
};

// Reads a catalogue text; one that is not whole is a defect of the program and
// throws std::logic_error.
Catalog parse_catalog(std::string_view json);
// The embedded catalogue, read at the first call; concurrent first callers wait.
const Catalog& catalog();

// "show-dont-tell" for showDontTell: the id stored runs, templates and pins use.
std::string preset_id(Preset preset);
std::optional<Preset> preset_from_id(std::string_view id);
// The five presets that run on this computer without a model.
bool is_local(Preset preset);
bool is_english(const std::optional<std::string>& language);

ToolInfo resolve_tool(Preset preset, const std::optional<std::string>& manuscript_language);
ToolLibrary tool_filter_options(bool ai_allowed, const std::string& task, const std::string& search,
                                const std::optional<std::string>& manuscript_language);
ToolLibrary tool_filters(const std::string& task, const std::string& search,
                         const std::optional<std::string>& manuscript_language);
ToolLibrary tool_library(ToolFilter filter, const std::string& task, const std::string& search,
                         const std::optional<std::string>& manuscript_language);

// What a pin id opens: a tool, a starter workflow or one of the editor's templates.
std::optional<ToolLaunch> launch(const std::string& pin_id, const std::vector<EditorTemplate>& templates);
WorkflowCard workflow_card(const ToolLaunch& launch, const std::optional<std::string>& description,
                           const std::optional<std::string>& template_id);
std::optional<EditorTemplate> workflow_template(const std::string& key);
std::string copy_name(const std::string& name);
std::string workflow_key(const std::string& service, bool ai_allowed);
StyleRule new_style_rule();

}  // namespace quenbar::editorial::catalog
