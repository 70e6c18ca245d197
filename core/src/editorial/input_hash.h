#pragma once
// Compact JSON and the SHA-256 of it: how editorial snapshots and check runs are
// recognised as the same input.

#include <string>

#include <nlohmann/json.hpp>

namespace quenbar::editorial::checks {

// No white space, members by name, only quotes, backslashes and controls escaped.
std::string compact_json(const nlohmann::json& value);
// 64 lower-case hex digits of the SHA-256 of the compact text.
std::string input_hash(const nlohmann::json& value);
std::string sha256_hex(std::string_view bytes);

}  // namespace quenbar::editorial::checks
