#pragma once
// The two backup settings, kept in the library's own settings table.

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::backup {

BackupSettings read_backup_settings(store::Connection& connection);
// Takes the library lock for the read.
BackupSettings backup_settings(store::Library& library);
// Stores both settings in one transaction and returns them as stored.
BackupSettings set_backup_settings(store::Library& library, const BackupSettings& settings);

}  // namespace quenbar::backup
