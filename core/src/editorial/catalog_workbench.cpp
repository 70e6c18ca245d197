/*
 * Loads, changes and saves the pins and saved templates of a library, and turns ids into the cards
 * and buttons shown for them. The changing operations all pass a callback to change_workbench,
 * which reads the whole workbench, lets the callback alter it in memory and writes it back under
 * one lock and transaction. A callback refuses by throwing, which happens before the save is
 * reached. Whether an id still opens something is decided by launch alone, so cards, buttons and
 * pin checks agree.
 */
#include <set>

#include "store/core_error.h"
#include "editorial/catalog.h"
#include "editorial/catalog_workbench.h"
#include "editorial/manuscript.h"
#include "store/connection.h"
#include "store/ids.h"
#include "store/library.h"

namespace quenbar::editorial::catalog {

namespace {

// The loader keeps its own copy of this limit. Raising it here alone would let a thirteenth pin be
// saved and then cut off at the next load.
constexpr std::size_t most_pins = 12;
constexpr std::size_t most_templates = 30;
constexpr const char* too_many_pins = "Pin up to 12 tools or workflows per surface.";
constexpr const char* invalid_pin = "Choose valid, unique tools or workflows to pin.";

// Returns a reference into the given settings, so a push or erase on it changes the workbench that
// is about to be saved.
std::vector<std::string>& pins_of(WorkbenchSettings& settings, PinSurface surface) {
    return surface == PinSurface::overview ? settings.overviewPins : settings.chapterPins;
}

// Refuses the whole list on the first problem instead of repairing it, unlike the load. A second
// "workflow:quick" fails because the set insert reports it as already seen.
void check_pins(const std::vector<std::string>& pins, const std::vector<EditorTemplate>& templates) {
    if (pins.size() > most_pins) throw CoreError::refused(too_many_pins);
    std::set<std::string> seen;
    for (const auto& pin : pins)
        if (!seen.insert(pin).second || !launch(pin, templates)) throw CoreError::refused(invalid_pin);
}

// A changing operation: load, change, save both texts, commit.
template <class Change>
Workbench change_workbench(store::Library& library, Change change) {
    // The lock is held from before the load until after the commit, so two changes cannot both
    // start from the same old state and overwrite each other.
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Immediate takes the database's write lock before the read, so no other connection can write
    // between the load and the save.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // The load has already dropped pins that open nothing, so the save below also makes that
    // repair permanent.
    Workbench workbench = load_workbench(connection);
    change(workbench);
    save_workbench(connection, workbench);
    transaction.commit();
    return workbench;
}

// Returns a copy, so callers build cards and buttons from it after the lock is released.
Workbench read_workbench(store::Library& library) {
    auto lock = library.lock();
    return load_workbench(lock.connection());
}

}  // namespace

std::optional<WorkflowCard> starter_card(const Starter& starter, bool ai_allowed) {
    if (starter.steps.empty()) return std::nullopt;
    if (!ai_allowed) {
        // Without AI a starter stays on offer if at least one of its steps runs locally, so a
        // mixed workflow is still listed.
        bool any_local = false;
        for (const auto& step : starter.steps) any_local = any_local || is_local(step.preset);
        if (!any_local) return std::nullopt;
    }
    const auto opened = launch("workflow:" + starter.id, {});
    if (!opened) return std::nullopt;
    return workflow_card(*opened, starter.description, std::nullopt);
}

// The template is opened again through its "saved:" id, so it has to be in the list passed along;
// otherwise no card results.
std::optional<WorkflowCard> saved_card(const EditorTemplate& saved, const std::vector<EditorTemplate>& templates) {
    const auto opened = launch("saved:" + saved.id, templates);
    if (!opened) return std::nullopt;
    return workflow_card(*opened, std::nullopt, saved.id);
}

std::optional<PinButton> pin_button(const std::string& pin_id, const std::vector<EditorTemplate>& templates) {
    const auto opened = launch(pin_id, templates);
    if (!opened) return std::nullopt;
    // Searching backwards from position 0 tests the prefix alone: the flag is true for ids that
    // begin with "tool:" and false for "workflow:quick".
    return PinButton{pin_id, opened->name, pin_id.size() >= 5 && pin_id.rfind("tool:", 0) == 0, "Unpin " + opened->name};
}

Workbench workbench_settings(store::Library& library) { return read_workbench(library); }

Workbench save_workbench_settings(store::Library& library, const WorkbenchSettings& settings) {
    return change_workbench(library, [&](Workbench& workbench) {
        // Both lists are checked against the stored templates before anything is assigned, so one
        // bad pin leaves both surfaces unchanged.
        check_pins(settings.chapterPins, workbench.templates);
        check_pins(settings.overviewPins, workbench.templates);
        workbench.settings = settings;
    });
}

Workbench save_template(store::Library& library, const EditorTemplate& input) {
    EditorTemplate saved = input;
    saved.name = manuscript::check_text_length(input.name, 120);
    if (saved.name.empty()) throw CoreError::refused("Give your workflow a name.");
    if (saved.steps.empty() || saved.steps.size() > 8)
        throw CoreError::refused("A workflow supports between 1 and 8 checks.");
    // Each preset may appear in one step only, so a repeat is refused even when its instructions
    // differ.
    std::set<Preset> used;
    for (auto& step : saved.steps) {
        if (!used.insert(step.preset).second) throw CoreError::refused("Choose each workflow check only once.");
        step.instructions = manuscript::check_text_length(step.instructions, 6000);
    }
    saved.instructions = manuscript::check_text_length(input.instructions, 6000);
    saved.reportIntroduction = manuscript::check_text_length(input.reportIntroduction, 6000);
    // The template's own preset follows its first step, whatever the input said. The size check
    // above guarantees that there is a first step.
    saved.preset = saved.steps.front().preset;
    // An empty id means a new template. A given id that is not stored is appended under that id.
    if (saved.id.empty()) saved.id = store::new_id();
    return change_workbench(library, [&](Workbench& workbench) {
        // Replacing comes before the limit test, so an existing template can still be edited when
        // thirty are stored, and it keeps its place in the list.
        for (auto& stored : workbench.templates)
            if (stored.id == saved.id) {
                stored = saved;
                return;
            }
        if (workbench.templates.size() >= most_templates) throw CoreError::refused("Save up to 30 templates.");
        workbench.templates.push_back(saved);
    });
}

Workbench delete_template(store::Library& library, const std::string& template_id) {
    return change_workbench(library, [&](Workbench& workbench) {
        auto& templates = workbench.templates;
        const auto found = std::find_if(templates.begin(), templates.end(),
                                        [&](const EditorTemplate& t) { return t.id == template_id; });
        if (found == templates.end()) throw CoreError::refused("Workflow not found.");
        templates.erase(found);
        // Pins of the deleted template go from both surfaces in the same transaction, so no saved
        // pin is left pointing at it.
        const std::string pin = "saved:" + template_id;
        for (auto* pins : {&workbench.settings.chapterPins, &workbench.settings.overviewPins})
            pins->erase(std::remove(pins->begin(), pins->end(), pin), pins->end());
    });
}

Workbench set_surface_pins(store::Library& library, const std::string& pin_id, PinSurface surface) {
    return change_workbench(library, [&](Workbench& workbench) {
        if (!launch(pin_id, workbench.templates)) throw CoreError::refused(invalid_pin);
        auto& pins = pins_of(workbench.settings, surface);
        const auto found = std::find(pins.begin(), pins.end(), pin_id);
        // A second call with the same pin removes it. This comes before the limit test, so a full
        // surface of twelve can still be unpinned.
        if (found != pins.end()) {
            pins.erase(found);
            return;
        }
        if (pins.size() >= most_pins) throw CoreError::refused(too_many_pins);
        pins.push_back(pin_id);
    });
}

std::vector<PinButton> surface_tools(store::Library& library, PinSurface surface) {
    Workbench workbench = read_workbench(library);
    std::vector<PinButton> buttons;
    for (const auto& pin : pins_of(workbench.settings, surface))
        if (auto button = pin_button(pin, workbench.templates)) buttons.push_back(std::move(*button));
    return buttons;
}

std::optional<ToolLaunch> tool_catalog(store::Library& library, const std::string& pin_id) {
    return launch(pin_id, read_workbench(library).templates);
}

WorkflowLibrary workflow_list(store::Library& library, const std::string&, bool ai_allowed) {
    const Workbench workbench = read_workbench(library);
    WorkflowLibrary out;
    // Saved templates are listed whether or not AI is allowed; that flag filters the starters
    // alone.
    for (const auto& saved : workbench.templates)
        if (auto card = saved_card(saved, workbench.templates)) out.saved.push_back(std::move(*card));
    for (const auto& starter : catalog().workflows)
        if (auto card = starter_card(starter, ai_allowed)) out.starters.push_back(std::move(*card));
    return out;
}

}  // namespace quenbar::editorial::catalog
