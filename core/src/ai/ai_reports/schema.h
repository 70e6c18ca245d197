#pragma once
// Output schemas of the AI reports: the schema text read into a tree of nodes, a model's
// reply tested against it, and the schema handed to a service that fills it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/safe_json.h"

namespace quenbar::ai_reports {

// One node of a schema tree; it owns its subtree.
struct Field {
    std::string type;
    std::map<std::string, Field> properties;
    std::vector<std::string> required;
    std::shared_ptr<const Field> items;
    std::optional<std::vector<std::string>> enum_;
    std::optional<double> minimum;
    std::optional<double> maximum;
};

// The tree of a schema text; nothing when any node cannot be read. The caller words the failure.
std::optional<Field> parse_field(std::string_view text);

// Nothing when `value` fits, else the path of the first failing node, starting at `root`.
std::optional<std::string> validate_schema(const Field& field, const safe_json::Value& value,
                                           const std::string& root);

// The schema as the object a structured-output request embeds, every member kept.
safe_json::Value schema_object(std::string_view text);

}  // namespace quenbar::ai_reports
