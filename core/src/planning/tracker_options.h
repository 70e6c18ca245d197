#pragma once
// The story trackers' options catalogue: conflict and scene types, the moods' labels
// and emoji, the beat fields and the beat templates. Parsed once, then only read.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quenbar::tracker_options {

const nlohmann::json& catalogue();
// The members of the catalogue, each an empty value of its kind when missing.
const nlohmann::json& templates();
const nlohmann::json& beat_fields();
const nlohmann::json& mood_config();
// The string elements of SCENE_TYPES or CONFLICT_TYPES, in catalogue order.
std::vector<std::string> texts_of(const char* key);

}  // namespace quenbar::tracker_options
