#pragma once
// The editor's workbench, kept once per library: saved templates, the pins of the
// two workspace surfaces and the layout settings, stored as two JSON settings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "editorial/catalog.h"

namespace quenbar::store {
class Connection;
class Library;
}  // namespace quenbar::store

namespace quenbar::editorial::catalog {

WorkbenchSettings default_workflow();
std::string template_text(uint32_t count);

// Readers of the stored texts: a template that does not read is left out on its
// own; settings that do not read are the defaults in full.
std::vector<EditorTemplate> read_templates(std::string_view text);
std::optional<WorkbenchSettings> read_settings(std::string_view text);
std::string templates_json(const std::vector<EditorTemplate>& templates);
std::string settings_json(const WorkbenchSettings& settings);

// Runs inside the caller's lock; pins without a launch, repeated or past the
// twelfth are dropped from what is returned.
Workbench load_workbench(store::Connection& connection);
void save_workbench(store::Connection& connection, const Workbench& workbench);

std::optional<WorkflowCard> starter_card(const Starter& starter, bool ai_allowed);
std::optional<WorkflowCard> saved_card(const EditorTemplate& saved, const std::vector<EditorTemplate>& templates);
std::optional<PinButton> pin_button(const std::string& pin_id, const std::vector<EditorTemplate>& templates);

Workbench workbench_settings(store::Library& library);
Workbench save_workbench_settings(store::Library& library, const WorkbenchSettings& settings);
Workbench save_template(store::Library& library, const EditorTemplate& input);
Workbench delete_template(store::Library& library, const std::string& template_id);
Workbench set_surface_pins(store::Library& library, const std::string& pin_id, PinSurface surface);
std::vector<PinButton> surface_tools(store::Library& library, PinSurface surface);
std::optional<ToolLaunch> tool_catalog(store::Library& library, const std::string& pin_id);
WorkflowLibrary workflow_list(store::Library& library, const std::string& service, bool ai_allowed);

}  // namespace quenbar::editorial::catalog
