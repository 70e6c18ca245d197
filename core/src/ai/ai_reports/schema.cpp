/*
 * Reads a schema text into a tree of Field nodes and tests JSON values against that tree.
 * parse_field builds the tree through read_field, and one unreadable node makes the whole result
 * empty. validate_schema and test_object call each other down the value and return the path of the
 * first mismatch. Only type, properties, required, items, enum, minimum and maximum take part in
 * the test; schema_object bypasses the tree and hands on the JSON itself, with other keywords
 * intact.
 */
#include "ai/ai_reports/schema.h"

#include <algorithm>
#include <cmath>

#include "store/core_error.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

// Null stands for an absent key wherever a schema allows it to.
const Value* member(const Value& node, const char* key) {
    const auto it = node.find(key);
    return it == node.end() || it->is_null() ? nullptr : &*it;
}

// All or nothing: one item that is not a string makes the list unreadable, not shorter.
std::optional<std::vector<std::string>> read_strings(const Value& array) {
    if (!array.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : array) {
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

// The type has to be a string, but its word is not checked here. A node with an unknown type is
// read without complaint and then matches no value in validate_schema.
std::optional<Field> read_field(const Value& node) {
    if (!node.is_object()) return std::nullopt;
    const auto type = node.find("type");
    if (type == node.end() || !type->is_string()) return std::nullopt;
    Field field;
    field.type = type->get<std::string>();
    // Null is no stand-in for properties or required.
    if (const auto it = node.find("properties"); it != node.end()) {
        if (!it->is_object()) return std::nullopt;
        for (const auto& [name, child] : it->items()) {
            auto read = read_field(child);
            if (!read) return std::nullopt;
            field.properties.emplace(name, std::move(*read));
        }
    }
    if (const auto it = node.find("required"); it != node.end()) {
        auto names = read_strings(*it);
        if (!names) return std::nullopt;
        field.required = std::move(*names);
    }
    if (const Value* items = member(node, "items")) {
        auto read = read_field(*items);
        if (!read) return std::nullopt;
        // Held by pointer because a Field cannot contain another Field by value. The node is
        // const, so copies of the parent can share it.
        field.items = std::make_shared<const Field>(std::move(*read));
    }
    if (const Value* values = member(node, "enum")) {
        field.enum_ = read_strings(*values);
        if (!field.enum_) return std::nullopt;
    }
    // Pairs each key with the address of the bound it fills, so both follow the same rule: absent
    // or null leaves no limit, and anything else but a number makes the node unreadable.
    for (auto [key, bound] : {std::pair{"minimum", &field.minimum}, std::pair{"maximum", &field.maximum}}) {
        if (const Value* value = member(node, key)) {
            if (!value->is_number()) return std::nullopt;
            *bound = value->get<double>();
        }
    }
    return field;
}

// Limits are inclusive, and a missing one does not restrict: with minimum 1 and maximum 5, both 1
// and 5 fit.
bool within_bounds(const Field& field, double number) {
    return (!field.minimum || number >= *field.minimum) && (!field.maximum || number <= *field.maximum);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> test_object(const Field& field, const Value& value, const std::string& path) {
    // Tests only that the key is present. A required key holding null passes here and fails in the
    // loop below, where the null is tested against its own node.
    for (const auto& name : field.required)
        if (!value.contains(name)) return path + "." + name;
    for (const auto& [name, child] : field.properties) {
        const auto it = value.find(name);
        // An optional member may be missing or null. Members of the value that the schema does not
        // name are not looked at.
        if (it == value.end() || (it->is_null() && !contains(field.required, name))) continue;
        if (auto failed = validate_schema(child, *it, path + "." + name)) return failed;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Field> parse_field(std::string_view text) {
    const auto value = safe_json::parse_whole(text, safe_json::Keys::refuse_repeated);
    return value ? read_field(*value) : std::nullopt;
}

std::optional<std::string> validate_schema(const Field& field, const Value& value, const std::string& root) {
    const auto& type = field.type;
    bool fits = false;
    if (type == "boolean") {
        fits = value.is_boolean();
    } else if (type == "integer" || type == "number") {
        if (value.is_number()) {
            const double number = value.get<double>();
            // An integer is judged by its value, not its notation: 3.0 fits, 3.5 does not.
            fits = (type == "number" || std::trunc(number) == number) && within_bounds(field, number);
        }
    } else if (type == "string") {
        // The enum is consulted for strings only; on a node of another type it has no effect.
        fits = value.is_string() && (!field.enum_ || contains(*field.enum_, value.get<std::string>()));
    } else if (type == "array") {
        if (!value.is_array()) return root;
        // Without an item schema, an array with whatever content is accepted.
        if (!field.items) return std::nullopt;
        // The index joins the path, so a wrong title in the third element of report.scenes is
        // returned as report.scenes[2].title.
        for (size_t i = 0; i < value.size(); ++i)
            if (auto failed = validate_schema(*field.items, value[i], root + "[" + std::to_string(i) + "]"))
                return failed;
        return std::nullopt;
    } else if (type == "object") {
        if (!value.is_object()) return root;
        return test_object(field, value, root);
    }
    return fits ? std::nullopt : std::optional<std::string>(root);
}

// Checks only that the top level is an object whose type is "object"; nested nodes are not
// examined. A text that does not parse gets the same refusal.
Value schema_object(std::string_view text) {
    auto value = safe_json::parse_whole(text);
    if (value && value->is_object()) {
        const auto type = value->find("type");
        if (type != value->end() && type->is_string() && type->get<std::string>() == "object")
            return std::move(*value);
    }
    throw CoreError::refused("The writing report schema is invalid.");
}

}  // namespace quenbar::ai_reports
