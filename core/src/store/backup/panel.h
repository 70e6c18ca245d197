#pragma once
// The read-only side of backups: the list of backups in some folders, the panel of
// the backup settings, what the newest local backup holds and the default folder.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::backup {

// Every backup of the folders, each folder once however it is named, newest first.
std::vector<BackupFile> list_backups(const std::vector<std::string>& folders);
BackupPanel backup_panel(const std::string& folder, Platform platform, const BackupSettings& settings);
// The panel with the library's stored settings, read under its lock; the folders
// are listed after the lock is released.
BackupPanel backup_panel(store::Library& library, const std::string& folder, Platform platform);
// The panel before a library is open: automatic backups on, no second folder.
BackupPanel backup_panel_for_platform(const std::string& folder, Platform platform);
// The time and book ids of the newest backup of the folder that can be read.
std::optional<LocalBackupContents> local_backup_contents(const std::string& folder);
// "Quenbar Backups" inside the folder, joined with the folder's own separator.
std::string default_folder_name(const std::string& folder);

}  // namespace quenbar::backup
