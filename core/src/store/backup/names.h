#pragma once
// Backup file names: the dated name with its collision number and kind suffix, and
// the scan that finds backups in a folder by that name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::backup {

struct BackupEntry {
    std::string path;
    BackupKind kind;
};

// "Quenbar backup {local date and time}[ {n}]{suffix}.sqlite"; n = 1 carries no number.
std::string backup_file_name(int64_t now_ms, uint32_t n, BackupKind kind);
// The kind when the whole name is a backup name.
std::optional<BackupKind> kind_of_name(std::string_view name);
// The regular files of the folder named as backups, in directory order; empty when
// the folder cannot be read.
std::vector<BackupEntry> scan_folder(const std::string& folder);

}  // namespace quenbar::backup
