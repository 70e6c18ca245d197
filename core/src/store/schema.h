#pragma once
// The library file format: ten numbered schema steps and the upgrade that runs them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/connection.h"

namespace quenbar::store {

inline constexpr int64_t SCHEMA_VERSION = 10;

// The step table: (version, SQL batch) in ascending order.
const std::vector<std::pair<int64_t, std::string>>& schema_steps();

int64_t schema_version(Connection& connection);
// Refuses a file written by a newer program, before anything touches it.
void refuse_newer_schema(Connection& connection);
void run_schema_step(Connection& connection, int64_t version, const std::string& batch);
// Brings the database to SCHEMA_VERSION; an older file at `library_path` is first
// copied beside itself. The path is absent for an in-memory library.
void upgrade_schema(Connection& connection, const std::optional<std::string>& library_path);

// Copies the library beside itself under the first free of five names; throws the
// upgrade's refusal when no copy could be made.
void make_upgrade_copy(Connection& connection, const std::string& library_path, int64_t now_ms);

// The name of the copy kept before upgrading: stem, ".before-v10-", time, suffix, ".sqlite".
std::string upgrade_copy_path(const std::string& library_path, int64_t now_ms, int attempt);

}  // namespace quenbar::store
