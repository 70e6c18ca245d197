/*
 * Keeps the custom tools as one JSON array under a single setting, and the last output of each
 * tool for a book under a setting of its own. Saving or deleting a tool reads the whole list,
 * changes it in memory and writes it back in one immediate transaction under the library lock. A
 * save gives the tool a new version, and later calls must name id and version together, so a
 * caller holding an older version is refused. A damaged list is set aside before the caller's own
 * transaction begins, because that step opens and commits one itself.
 */
#include "ai/custom_tools.h"

#include <algorithm>

#include "custom_tools_script.h"
#include "shared/safe_json.h"
#include "store/ids.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text_helpers.h"

namespace quenbar::custom_tools {
namespace {

constexpr const char* stale_message = "The tool changed. Reopen it and try again.";
constexpr const char* unreadable_list = "The saved tools could not be read.";
constexpr const char* unreadable_definition = "The tool definition could not be read.";
constexpr const char* envelope_message = "Choose a tool type and a name up to 60 characters.";

// The strict handler throws on text that is not UTF-8 instead of storing a replaced character.
std::string json_text(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

// One bad entry rejects the whole list, so a save can never write back a list with tools silently
// missing. Members other than these four are ignored and are gone after the next save.
std::optional<std::vector<WriterTool>> read_list(std::string_view text) {
    const auto value = safe_json::parse_whole(text);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<WriterTool> tools;
    for (const auto& item : *value) {
        if (!item.is_object()) return std::nullopt;
        WriterTool tool;
        for (auto [field, name] : {std::pair{&tool.id, "id"}, {&tool.version, "version"}, {&tool.name, "name"},
                                   {&tool.definition, "definition"}}) {
            const auto member = item.find(name);
            if (member == item.end() || !member->is_string()) return std::nullopt;
            *field = member->get<std::string>();
        }
        tools.push_back(std::move(tool));
    }
    return tools;
}

// A list that can no longer be read would fail every tool operation for good: it is set
// aside under a dated key, this call reports it once, and the next one starts empty.
void set_aside_damaged_list(store::Connection& connection) {
    const auto stored = store::get_setting(connection, tools_key);
    // An empty array is readable too: read_list then gives an empty list, not nothing.
    if (!stored || read_list(*stored)) return;
    {
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        // A second damaged list within the same millisecond must not overwrite the first.
        auto ms = store::now_ms();
        while (store::get_setting(connection, std::string(tools_key) + ".damaged-" + std::to_string(ms))) ++ms;
        store::set_setting(connection, std::string(tools_key) + ".damaged-" + std::to_string(ms), *stored);
        // Copy and removal commit together, and the error follows the commit so that it cannot
        // undo them.
        store::delete_setting(connection, tools_key);
        transaction.commit();
    }
    throw CoreError::refused(unreadable_list);
}

// delete_tool finds the outputs of a tool by the part up to the colon, so the shape of the key
// must stay the same in both. The colon keeps tool "a" from matching the outputs of tool "ab".
std::string result_key(const std::string& tool_id, const std::string& book_id) {
    return std::string(result_prefix) + tool_id + ":" + book_id;
}

CoreError stale() { return CoreError::refused(stale_message); }

}  // namespace

std::string runtime() { return std::string(embedded::custom_tools_script()); }

std::vector<WriterTool> load_tools(store::Connection& connection) {
    const auto stored = store::get_setting(connection, tools_key);
    if (!stored) return {};
    auto tools = read_list(*stored);
    if (!tools) throw CoreError::refused(unreadable_list);
    return std::move(*tools);
}

void save_tools(store::Connection& connection, const std::vector<WriterTool>& tools) {
    std::string text = "[";
    for (const auto& tool : tools) {
        // The opening bracket is one character, so a longer text means that a tool already stands
        // before this one.
        if (text.size() > 1) text += ",";
        text += "{\"id\":" + json_text(tool.id) + ",\"version\":" + json_text(tool.version) +
                ",\"name\":" + json_text(tool.name) + ",\"definition\":" + json_text(tool.definition) + "}";
    }
    text += "]";
    store::set_setting(connection, tools_key, text);
}

// An unknown id and an outdated version end in the same error. Some callers ignore the returned
// tool and use the call just for this check, inside their transaction.
WriterTool find_tool(store::Connection& connection, const std::string& tool_id, const std::string& version) {
    for (auto& tool : load_tools(connection))
        if (tool.id == tool_id && tool.version == version) return std::move(tool);
    throw stale();
}

std::vector<WriterTool> list_tools(store::Library& library) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    set_aside_damaged_list(connection);
    return load_tools(connection);
}

// Without an id a new tool is added; with one, the tool of that id and version is replaced. The
// source is stored as given, while the name beside it is the trimmed one from the definition.
WriterTool save_tool(store::Library& library, const std::optional<std::string>& tool_id,
                     const std::optional<std::string>& version, const std::string& source) {
    // Measured in bytes and before parsing, so an oversized text costs no parse.
    if (source.size() > max_source_bytes) throw CoreError::refused("Shorten the tool definition.");
    const auto definition = safe_json::parse_whole(source);
    if (!definition) throw CoreError::refused(unreadable_definition);
    std::string name;
    if (definition->is_object()) {
        const auto member = definition->find("name");
        if (member != definition->end() && member->is_string())
            name = std::string(text_helpers::trim_white_space(member->get_ref<const std::string&>()));
    }
    // Counted in UTF-16 units after trimming, so a character outside the basic plane, such as most
    // emoji, counts as two.
    if (name.empty() || text_helpers::utf16_length(name) > max_name_units) throw CoreError::refused(envelope_message);
    const auto kind = definition->is_object() ? definition->find("kind") : definition->end();
    if (kind == definition->end() || !kind->is_string() || (*kind != "ai" && *kind != "computed"))
        throw CoreError::refused(envelope_message);

    auto lock = library.lock();
    auto& connection = lock.connection();
    set_aside_damaged_list(connection);
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    auto tools = load_tools(connection);
    // The version changes even when the source is the same, so a copy opened before this save is
    // out of date from here on.
    WriterTool tool{tool_id.value_or(store::new_id()), store::new_id(), name, source};
    if (!tool_id) {
        // The limit applies to new tools alone; a full library can still change the ones it has.
        if (tools.size() >= max_tools) throw CoreError::refused("The library already has 50 custom tools.");
        tools.push_back(tool);
    } else {
        // An id without a version cannot show which state the caller had open, so it is treated as
        // outdated.
        if (!version) throw stale();
        auto it = std::find_if(tools.begin(), tools.end(),
                               [&](const WriterTool& t) { return t.id == *tool_id && t.version == *version; });
        if (it == tools.end()) throw stale();
        *it = tool;
    }
    save_tools(connection, tools);
    transaction.commit();
    return tool;
}

void delete_tool(store::Library& library, const std::string& tool_id, const std::string& version) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    set_aside_damaged_list(connection);
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // Throws for an outdated version before anything is removed.
    find_tool(connection, tool_id, version);
    auto tools = load_tools(connection);
    std::erase_if(tools, [&](const WriterTool& t) { return t.id == tool_id; });
    save_tools(connection, tools);
    // An exact prefix: LIKE would read "_" and "%" in an id as wildcards and ignore case.
    store::execute(connection, "DELETE FROM app_setting WHERE substr(key, 1, length(?1)) = ?1",
                   {std::string(result_prefix) + tool_id + ":"});
    // The tool and its outputs in all books go together, so no output is left behind without its
    // tool.
    transaction.commit();
}

void save_result(store::Library& library, const std::string& book_id, const std::string& tool_id,
                 const std::string& version, const std::string& output) {
    // Trimming serves the test for emptiness; the output is stored with its white space. The size
    // is counted in bytes.
    if (text_helpers::trim_white_space(output).empty() || output.size() > max_output_bytes)
        throw CoreError::refused("The tool returned an empty or oversized result.");
    auto lock = library.lock();
    auto& connection = lock.connection();
    set_aside_damaged_list(connection);
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::project_summary(connection, book_id);
    find_tool(connection, tool_id, version);
    // There is one output for each tool and book, so a new one replaces the last. The version
    // beside it lets load_result tell which definition produced it.
    store::set_setting(connection, result_key(tool_id, book_id),
                       "{\"output\":" + json_text(output) + ",\"version\":" + json_text(version) + "}");
    transaction.commit();
}

// Throws when the tool no longer has this version, but gives nothing when no output is stored,
// when it cannot be read, or when it came from another version.
std::optional<std::string> load_result(store::Library& library, const std::string& book_id,
                                       const std::string& tool_id, const std::string& version) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    set_aside_damaged_list(connection);
    store::project_summary(connection, book_id);
    find_tool(connection, tool_id, version);
    const auto stored = store::get_setting(connection, result_key(tool_id, book_id));
    if (!stored) return std::nullopt;
    const auto value = safe_json::parse_whole(*stored);
    if (!value || !value->is_object()) return std::nullopt;
    const auto stored_version = value->find("version");
    const auto output = value->find("output");
    // Editing a tool leaves its outputs stored under the same key. This comparison keeps an output
    // of the former definition from appearing as a result of the new one.
    if (stored_version == value->end() || *stored_version != version) return std::nullopt;
    if (output == value->end() || !output->is_string()) return std::nullopt;
    return output->get<std::string>();
}

}  // namespace quenbar::custom_tools
