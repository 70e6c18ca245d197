#pragma once
// The placeholder language of every prompt template of the core: "{{name}}" replaced by
// the map's value, an unknown name by nothing.

#include <map>
#include <string>
#include <string_view>

namespace quenbar::ai_reports {

using PlaceholderMap = std::map<std::string, std::string, std::less<>>;

// One left-to-right pass; inserted values are never scanned again.
std::string fill_placeholders(std::string_view text, const PlaceholderMap& values);

}  // namespace quenbar::ai_reports
