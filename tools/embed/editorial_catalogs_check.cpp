// Checks, before the editorial catalogues are embedded, that they are JSON of the shape
// their readers expect and that they agree with each other, so a damaged edit fails the
// build instead of the first check an editor runs.
//
// usage: quenbar_editorial_catalogs_check <tools.json> <ai_checks.json> <candidate_review.json>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>

namespace {

using Json = nlohmann::json;

// Each check reports its fault here and goes on where it can, so one run lists many faults. main
// turns the count into the exit status.
int failures = 0;

void fail(const std::string& file, const std::string& what) {
    std::cerr << file << ": " << what << '\n';
    ++failures;
}

bool read(const std::string& path, Json& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(path, "cannot be read");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value that the
    // next line tests for.
    out = Json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        fail(path, "is not valid JSON");
        return false;
    }
    // The later checks look up keys at the top level, so anything but an object is turned away
    // here.
    if (!out.is_object()) {
        fail(path, "is not a JSON object");
        return false;
    }
    return true;
}

bool has_text(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// Reports each missing key on its own. A key whose value is not a string counts as missing, while
// an empty string passes.
void require_texts(const std::string& file, const std::string& where, const Json& object,
                   std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (!has_text(object, key)) fail(file, where + " has no text \"" + key + "\"");
}

// Returns the tool ids that the workflow steps and the prompt catalogue are checked against.
// Without a list of tools the set is empty, so each prompt entry is then reported as naming no
// tool.
std::set<std::string> check_tools(const std::string& file, const Json& catalogue) {
    std::set<std::string> ids;
    const auto tools = catalogue.find("tools");
    if (tools == catalogue.end() || !tools->is_array() || tools->empty()) {
        fail(file, "has no list of tools");
        return ids;
    }
    for (const auto& tool : *tools) {
        if (!tool.is_object()) {
            fail(file, "holds a tool that is not an object");
            continue;
        }
        require_texts(file, "a tool", tool, {"id", "label", "description", "category", "scope"});
        // require_texts has already reported the missing id, and without one there is nothing to
        // record or name in a message.
        if (!has_text(tool, "id")) continue;
        const std::string id = tool["id"];
        if (!ids.insert(id).second) fail(file, "repeats the tool \"" + id + "\"");
        static const std::set<std::string> scopes{"chapter", "flexible", "manuscript"};
        if (has_text(tool, "scope") && !scopes.contains(tool["scope"].get<std::string>()))
            fail(file, "tool \"" + id + "\" has an unknown scope");
    }
    // Workflows come after the loop over the tools because each step is looked up in the finished
    // set of ids.
    const auto workflows = catalogue.find("workflows");
    if (workflows == catalogue.end() || !workflows->is_array()) {
        fail(file, "has no list of workflows");
        return ids;
    }
    for (const auto& workflow : *workflows) {
        if (!workflow.is_object()) {
            fail(file, "holds a workflow that is not an object");
            continue;
        }
        require_texts(file, "a workflow", workflow, {"id", "name", "description", "instructions"});
        const auto steps = workflow.find("steps");
        if (steps == workflow.end() || !steps->is_array()) {
            fail(file, "a workflow has no list of steps");
            continue;
        }
        for (const auto& step : *steps) {
            if (!step.is_object() || !has_text(step, "preset") || !has_text(step, "instructions"))
                fail(file, "a workflow step needs the texts \"preset\" and \"instructions\"");
            else if (!ids.contains(step["preset"].get<std::string>()))
                fail(file, "a workflow step names the unknown tool \"" + step["preset"].get<std::string>() + "\"");
        }
    }
    return ids;
}

// Compares entries and tools in both directions: an entry must name a known tool, and the loop at
// the end finds tools without an entry. Returns the review groups in use, which check_review
// needs.
std::set<std::string> check_prompts(const std::string& file, const Json& catalogue, const std::set<std::string>& tools) {
    std::set<std::string> groups;
    for (const auto& [id, entry] : catalogue.items()) {
        const std::string where = "entry \"" + id + "\"";
        if (!tools.contains(id)) fail(file, where + " names no tool");
        if (!entry.is_object()) {
            fail(file, where + " is not an object");
            continue;
        }
        require_texts(file, where, entry, {"system"});
        // The review group is optional: an entry without one is accepted, but one that is present
        // must be a text.
        if (entry.contains("reviewGroup")) {
            if (has_text(entry, "reviewGroup")) groups.insert(entry["reviewGroup"].get<std::string>());
            else fail(file, where + " has a review group that is not a text");
        }
        const auto schema = entry.find("schema");
        if (schema == entry.end() || !schema->is_object() || schema->value("type", "") != "object")
            fail(file, where + " has no object schema");
        const auto prompts = entry.find("prompts");
        // The order matters: the iterator may only be followed once it is known not to be the end,
        // and the size means a number of prompts only for an array. Two texts and a number fail
        // just like two texts alone, with a single message.
        bool prompts_ok = prompts != entry.end() && prompts->is_array() && prompts->size() == 3;
        if (prompts_ok)
            for (const auto& prompt : *prompts) prompts_ok = prompts_ok && prompt.is_string();
        if (!prompts_ok) fail(file, where + " needs three prompt texts");
    }
    for (const auto& id : tools)
        if (!catalogue.contains(id)) fail(file, "has no entry for the tool \"" + id + "\"");
    return groups;
}

void check_review(const std::string& file, const Json& catalogue, const std::set<std::string>& groups) {
    require_texts(file, "the catalogue", catalogue, {"prose", "story", "withdrawal", "withdrawalItalian"});
    const auto focus = catalogue.find("focus");
    if (focus == catalogue.end() || !focus->is_object()) {
        fail(file, "has no focus table");
        return;
    }
    for (const auto& [group, line] : focus->items())
        if (!line.is_string()) fail(file, "focus of \"" + group + "\" is not a text");
    // Only this direction is checked: a group in use needs a focus, but a focus for a group that
    // no entry uses is accepted.
    for (const auto& group : groups)
        if (!focus->contains(group)) fail(file, "has no focus for the review group \"" + group + "\"");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: quenbar_editorial_catalogs_check <tools.json> <ai_checks.json> <candidate_review.json>\n";
        // Status 2 means a wrong call, and 1 means a fault in the catalogues.
        return 2;
    }
    Json tools, prompts, review;
    // A single & evaluates all three reads, so each unreadable file is reported in the same run;
    // && would stop at the first.
    const bool read_all = read(argv[1], tools) & read(argv[2], prompts) & read(argv[3], review);
    if (!read_all) return 1;
    // The order is fixed by the data: the tool ids feed the prompt check, and its groups feed the
    // review check.
    const auto ids = check_tools(argv[1], tools);
    const auto groups = check_prompts(argv[2], prompts, ids);
    check_review(argv[3], review, groups);
    return failures == 0 ? 0 : 1;
}
