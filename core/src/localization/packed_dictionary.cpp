/*
 * Inflates and parses a dictionary on first request, then returns the same map to later callers.
 */
#include "localization/packed_dictionary.h"

#include <nlohmann/json.hpp>

namespace quenbar::localization {

Dictionary parse_dictionary(std::string_view json) {
    const auto object = nlohmann::json::parse(json);
    Dictionary map;
    map.reserve(object.size());
    for (const auto& [key, value] : object.items()) map.emplace(key, value.get<std::string>());
    return map;
}

const Dictionary& PackedDictionary::get() const {
    // If this throws, the flag stays unset and the next call tries again.
    std::call_once(once_, [this] { map_ = std::make_unique<const Dictionary>(parse_dictionary(inflate_(packed_))); });
    return *map_;
}

}  // namespace quenbar::localization
