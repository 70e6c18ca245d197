/*
 * Parses the embedded options document on first use and hands out references into it. The narrower
 * accessors each look up one top-level key through member(), which falls back to an empty value of
 * the wanted kind, so callers can loop over the result without checking it.
 */
#include "planning/tracker_options.h"

#include "catalogs.h"

namespace quenbar::tracker_options {
namespace {

// A missing key and a value of another JSON type both yield empty. It is returned by reference, so
// it must outlive the call, which is why the callers keep theirs static.
const nlohmann::json& member(const char* key, const nlohmann::json& empty) {
    const auto& document = catalogue();
    const auto found = document.find(key);
    return found == document.end() || found->type() != empty.type() ? empty : *found;
}

}  // namespace

const nlohmann::json& catalogue() {
    static const nlohmann::json parsed = nlohmann::json::parse(embedded::tracker_options());
    return parsed;
}

const nlohmann::json& templates() {
    static const nlohmann::json empty = nlohmann::json::array();
    return member("TEMPLATES", empty);
}

const nlohmann::json& beat_fields() {
    static const nlohmann::json empty = nlohmann::json::array();
    return member("BEAT_FIELDS", empty);
}

const nlohmann::json& mood_config() {
    static const nlohmann::json empty = nlohmann::json::object();
    return member("MOOD_CONFIG", empty);
}

std::vector<std::string> texts_of(const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    std::vector<std::string> out;
    for (const auto& element : member(key, empty))
        if (element.is_string()) out.push_back(element.get<std::string>());
    return out;
}

}  // namespace quenbar::tracker_options
