/*
 * Converts the workbench to and from the two JSON texts kept in the library's settings. The small
 * member readers give nothing for a value that is absent or of the wrong type, and their callers
 * then reject a whole unit: one template, or the settings in full. The writers repeat the readers'
 * key names and share their word tables, so both sides have to change together. On loading,
 * templates come first, because a pin to a saved template can be judged only against the list of
 * templates.
 */
#include <set>

#include "editorial/catalog.h"
#include "editorial/catalog_workbench.h"
#include "editorial/findings.h"
#include "shared/safe_json.h"
#include "store/settings.h"

namespace quenbar::editorial::catalog {

namespace {

constexpr const char* templates_key = "editorial.templates";
constexpr const char* workbench_key = "editorial.workbench";
constexpr std::size_t most_pins = 12;

using Ordered = nlohmann::ordered_json;

// The pointer leads into the parsed value and is good only while that value lives. A key holding
// JSON null still gives a pointer; null is returned just for an absent key.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Nothing is converted: a number or a JSON null counts as missing, the same as an absent key.
std::optional<std::string> text_member(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// An id that names no preset gives the same empty result as a missing one, so a template with an
// unknown preset is dropped.
std::optional<Preset> preset_member(const nlohmann::json& object, const char* key) {
    const auto text = text_member(object, key);
    return text ? preset_from_id(*text) : std::nullopt;
}

std::optional<EditorTemplate> read_template(const nlohmann::json& item) {
    if (!item.is_object()) return std::nullopt;
    const auto id = text_member(item, "id");
    const auto name = text_member(item, "name");
    const auto preset = preset_member(item, "preset");
    const auto instructions = text_member(item, "instructions");
    const auto introduction = text_member(item, "report_introduction");
    const auto* steps = member(item, "steps");
    const auto* rules = member(item, "rules");
    // Every member is required. The steps are checked to be an array here, while the shape of the
    // rules is left to their parser below.
    if (!id || !name || !preset || !instructions || !introduction || !steps || !steps->is_array() || !rules)
        return std::nullopt;
    // The values follow the order of the struct's members. The two empty braces are the steps and
    // rules, filled in below.
    EditorTemplate out{*id, *name, *preset, *instructions, {}, {}, *introduction};
    for (const auto& step : *steps) {
        if (!step.is_object()) return std::nullopt;
        const auto step_preset = preset_member(step, "preset");
        const auto step_instructions = text_member(step, "instructions");
        // One bad step rejects the template as a whole, so a workflow is not silently shortened.
        if (!step_preset || !step_instructions) return std::nullopt;
        out.steps.push_back(WorkflowStep{*step_preset, *step_instructions});
    }
    // The rules parser takes text, so the already parsed value is written out again to share the
    // parser's checks.
    auto parsed = findings::parse_style_rules(rules->dump());
    if (!parsed) return std::nullopt;
    out.rules = std::move(*parsed);
    return out;
}

// The position in the word table gives the enum value, counted from 1: for landings, "read" at
// index 0 becomes value 1 and "overview" becomes value 2. A word not in the table gives nothing.
template <class E, std::size_t N>
std::optional<E> enum_member(const nlohmann::json& object, const char* key, const std::array<const char*, N>& names) {
    const auto text = text_member(object, key);
    if (!text) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i)
        if (*text == names[i]) return static_cast<E>(i + 1);
    return std::nullopt;
}

template <class E, std::size_t N>
const char* enum_name(E value, const std::array<const char*, N>& names) {
    // Undoes the shift by one. A value of 0 wraps to a huge index and a value past the table is
    // also out of range, so both are written as the first word.
    const auto index = static_cast<std::size_t>(value) - 1;
    return index < N ? names[index] : names[0];
}

// These words are what the settings text holds, and their order has to match the enums. Reordering
// a table would give saved words a different meaning.
constexpr std::array<const char*, 2> landings{"read", "overview"};
constexpr std::array<const char*, 2> sides{"start", "end"};
constexpr std::array<const char*, 2> widths{"compact", "wide"};
constexpr std::array<const char*, 2> reading_widths{"focused", "wide"};
constexpr std::array<const char*, 2> text_sizes{"normal", "large"};
constexpr std::array<const char*, 2> densities{"comfortable", "compact"};

// Only a real JSON true or false counts; 1 or "true" is treated as missing.
std::optional<bool> flag_member(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

// An empty array is a valid list without pins, but a single entry that is not text rejects the
// list and, through it, the whole settings.
std::optional<std::vector<std::string>> pins_member(const nlohmann::json& object, const char* key) {
    const auto* value = member(object, key);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<std::string> pins;
    for (const auto& pin : *value) {
        if (!pin.is_string()) return std::nullopt;
        pins.push_back(pin.get<std::string>());
    }
    return pins;
}

// Keeps the first of repeated pins and the order of the rest. The limit counts the pins kept, so
// of thirteen pins with one repeat, twelve remain and none is lost to the limit.
void repair(std::vector<std::string>& pins, const std::vector<EditorTemplate>& templates) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (auto& pin : pins) {
        if (!seen.insert(pin).second || !launch(pin, templates)) continue;
        // The move comes last: the set holds its own copy and launch has already read the text.
        kept.push_back(std::move(pin));
        if (kept.size() == most_pins) break;
    }
    pins = std::move(kept);
}

}  // namespace

// Used when no settings are stored or they do not read. The overview surface starts without pins.
WorkbenchSettings default_workflow() {
    WorkbenchSettings settings;
    settings.landing = Landing::read;
    settings.chapters = true;
    settings.inspector = true;
    settings.inspectorSide = PanelSide::end;
    settings.inspectorWidth = PanelWidth::compact;
    settings.readingWidth = ReadingWidth::focused;
    settings.textSize = TextSize::normal;
    settings.density = Density::comfortable;
    settings.chapterPins = {"workflow:quick"};
    return settings;
}

// A count of 3 gives "3 / 8"; eight is also the most steps save_template accepts.
std::string template_text(uint32_t count) { return std::to_string(count) + " / 8"; }

std::vector<EditorTemplate> read_templates(std::string_view text) {
    const auto value = safe_json::parse_whole(text);
    std::vector<EditorTemplate> out;
    // Text that is not a JSON array gives an empty list, the same as no templates.
    if (!value || !value->is_array()) return out;
    // Each template stands on its own, so one that no longer reads costs only itself.
    for (const auto& item : *value)
        if (auto read = read_template(item)) out.push_back(std::move(*read));
    return out;
}

std::optional<WorkbenchSettings> read_settings(std::string_view text) {
    const auto value = safe_json::parse_whole(text);
    if (!value || !value->is_object()) return std::nullopt;
    const auto& object = *value;
    const auto landing = enum_member<Landing>(object, "landing", landings);
    const auto chapters = flag_member(object, "chapters");
    const auto inspector = flag_member(object, "inspector");
    const auto side = enum_member<PanelSide>(object, "inspector_side", sides);
    const auto width = enum_member<PanelWidth>(object, "inspector_width", widths);
    const auto reading = enum_member<ReadingWidth>(object, "reading_width", reading_widths);
    const auto size = enum_member<TextSize>(object, "text_size", text_sizes);
    const auto density = enum_member<Density>(object, "density", densities);
    auto chapter_pins = pins_member(object, "chapter_pins");
    auto overview_pins = pins_member(object, "overview_pins");
    // There is no default for a single member. A new key required here would turn settings saved
    // without it into the defaults, pins included, unless its absence is allowed for.
    if (!landing || !chapters || !inspector || !side || !width || !reading || !size || !density || !chapter_pins ||
        !overview_pins)
        return std::nullopt;
    return WorkbenchSettings{*landing, *chapters, *inspector, *side, *width, *reading, *size, *density,
                             std::move(*chapter_pins), std::move(*overview_pins)};
}

std::string templates_json(const std::vector<EditorTemplate>& templates) {
    // Starting from an explicit array makes an empty list come out as [], which the reader
    // accepts; a default value would be written as null and rejected. The same holds for steps.
    Ordered list = Ordered::array();
    for (const auto& t : templates) {
        Ordered steps = Ordered::array();
        for (const auto& step : t.steps) steps.push_back({{"preset", preset_id(step.preset)}, {"instructions", step.instructions}});
        Ordered rules = Ordered::array();
        // A rule without a source finding gets the key with a null value; the key is not left out.
        for (const auto& r : t.rules)
            rules.push_back({{"id", r.id},
                             {"category", r.category},
                             {"term", r.term},
                             {"preferred", r.preferred},
                             {"note", r.note},
                             {"approved", r.approved},
                             {"sourceFindingId", r.sourceFindingId ? Ordered(*r.sourceFindingId) : Ordered()}});
        list.push_back({{"id", t.id},
                        {"name", t.name},
                        {"preset", preset_id(t.preset)},
                        {"instructions", t.instructions},
                        {"steps", steps},
                        {"rules", rules},
                        {"report_introduction", t.reportIntroduction}});
    }
    return list.dump();
}

// Writes each key that read_settings requires. Leaving one out would make the stored text
// unreadable as settings at the next load.
std::string settings_json(const WorkbenchSettings& s) {
    const Ordered object{{"landing", enum_name(s.landing, landings)},
                         {"chapters", s.chapters},
                         {"inspector", s.inspector},
                         {"inspector_side", enum_name(s.inspectorSide, sides)},
                         {"inspector_width", enum_name(s.inspectorWidth, widths)},
                         {"reading_width", enum_name(s.readingWidth, reading_widths)},
                         {"text_size", enum_name(s.textSize, text_sizes)},
                         {"density", enum_name(s.density, densities)},
                         {"chapter_pins", s.chapterPins},
                         {"overview_pins", s.overviewPins}};
    return object.dump();
}

Workbench load_workbench(store::Connection& connection) {
    Workbench workbench;
    if (const auto text = store::get_setting(connection, templates_key)) workbench.templates = read_templates(*text);
    const auto stored = store::get_setting(connection, workbench_key);
    // Absent and unreadable settings both end up empty here, so either case falls back to the
    // defaults.
    const auto settings = stored ? read_settings(*stored) : std::nullopt;
    workbench.settings = settings.value_or(default_workflow());
    // The repair runs on the defaults too, so a default pin also has to open something to be kept.
    repair(workbench.settings.chapterPins, workbench.templates);
    repair(workbench.settings.overviewPins, workbench.templates);
    return workbench;
}

// These are two separate writes, so the caller needs a transaction around them to keep templates
// and the pins that name them in step.
void save_workbench(store::Connection& connection, const Workbench& workbench) {
    store::set_setting(connection, templates_key, templates_json(workbench.templates));
    store::set_setting(connection, workbench_key, settings_json(workbench.settings));
}

}  // namespace quenbar::editorial::catalog
