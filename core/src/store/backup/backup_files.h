#pragma once
// Writing dated backups of the library: one file with its collision numbering,
// the pruning of old automatic backups, and the run that decides whether one is due.

#include <cstdint>
#include <string>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::backup {

// How many automatic backups a folder keeps.
inline constexpr size_t kept_automatic_backups = 20;

// Writes one verified backup read from `connection` into the existing `folder`.
// Throws CoreError; never replaces a file.
BackupFile write_backup_file(store::Connection& connection, const std::string& folder, BackupKind kind,
                             int64_t now_ms);
// Deletes all but the newest automatic backups of the folder; other kinds stay.
// Throws the first deletion's error after trying every file.
void prune_automatic_backups(const std::string& folder);
// A manual run always backs up; an automatic one only when a backup is due.
BackupOutcome make_backup(store::Library& library, const std::string& folder, int64_t now_ms, bool manual);
// "Back up now": always a manual backup.
BackupOutcome backup_now(store::Library& library, const std::string& folder, int64_t now_ms);
// The periodic run: an automatic backup when one is due.
BackupOutcome backup_start(store::Library& library, const std::string& folder, int64_t now_ms);

}  // namespace quenbar::backup
