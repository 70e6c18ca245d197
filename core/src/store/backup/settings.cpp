/*
 * Maps the backup settings to two text entries in the library's settings and back. The public
 * functions hold the library lock for their whole run and share read_backup_settings, which
 * expects its caller to hold it. A save returns what was read back after the commit, so callers
 * see the trimmed folder.
 */
#include "store/backup/settings.h"

#include "store/settings.h"
#include "shared/text_helpers.h"

namespace quenbar::backup {
namespace {

constexpr const char* auto_key = "backup.auto";
constexpr const char* also_folder_key = "backup.also_folder";

}  // namespace

BackupSettings read_backup_settings(store::Connection& connection) {
    BackupSettings settings;
    // Only the exact text "0" turns this off; any other stored text counts as on.
    settings.automatic = store::get_setting(connection, auto_key) != "0";
    settings.alsoFolder = store::get_setting(connection, also_folder_key);
    return settings;
}

BackupSettings backup_settings(store::Library& library) {
    auto lock = library.lock();
    return read_backup_settings(lock.connection());
}

BackupSettings set_backup_settings(store::Library& library, const BackupSettings& settings) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    store::set_setting(connection, auto_key, settings.automatic ? "1" : "0");
    // A missing folder and one of only white space both become empty text, which deletes the entry
    // instead of storing a blank path.
    const std::string also =
        settings.alsoFolder ? std::string(text_helpers::trim_white_space(*settings.alsoFolder)) : std::string();
    if (!also.empty())
        store::set_setting(connection, also_folder_key, also);
    else
        store::delete_setting(connection, also_folder_key);
    transaction.commit();
    return read_backup_settings(connection);
}

}  // namespace quenbar::backup
