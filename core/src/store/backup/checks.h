#pragma once
// Reading backup files back: a read-only connection, the test that a file is a
// library this version can restore, and the one-line description of a backup.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/core_error.h"
#include "store/connection.h"

namespace quenbar::backup {

// The schema version this system writes; a larger one comes from a newer version.
inline constexpr int64_t current_schema_version = 10;

CoreError not_a_backup();
// Never creates the file. Throws the not-a-backup refusal.
std::unique_ptr<store::Connection> open_read_only(const std::string& path);
// The number of books in the backup; throws a refusal for any defect.
uint32_t check_backup(store::Connection& connection);
// What the file holds, or why it can't be restored; never fails, never writes.
BackupFile describe_backup(const std::string& path, BackupKind kind);
// Modification time in ms since 1970, symbolic links followed.
std::optional<int64_t> file_modified_ms(const std::string& path);

}  // namespace quenbar::backup
