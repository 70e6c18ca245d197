/*
 * Builds the CoreError for failing SQLite calls, bad database values and failing file calls. The
 * SQLite and file routes divert a full disk to one shared DiskFull error first; the rest is worded
 * as a storage or a file failure around the description. The overloads funnel into one another,
 * and the error is returned, so throwing is left to the caller.
 */
#include "store/core_error.h"

#include <cerrno>
#include <cstring>
#include <sqlite3.h>

#include "localization/localization.h"

namespace quenbar {
namespace {

constexpr const char* full_disk_text =
    QB_TEXT("There isn't enough free space on this disk. Free up some space, then try again.");

CoreError disk_full() {
    return {CoreError::Kind::DiskFull, localization::translate(full_disk_text)};
}

CoreError storage_failure(const std::string& description) {
    return CoreError::storage("The library couldn't be read or saved (" + description + ").");
}

// glibc's English description: strerror would follow the message locale and may
// share one buffer between threads.
std::string system_description(int number) {
    if (const char* description = ::strerrordesc_np(number)) return description;
    return "Unknown error " + std::to_string(number);
}

}  // namespace

CoreError error_from_sqlite(int result_code, const std::string& description) {
    // The low byte of an extended result code is its primary code, so extended forms of
    // SQLITE_FULL count as a full disk too.
    if ((result_code & 0xff) == SQLITE_FULL) return disk_full();
    return storage_failure(description.empty() ? sqlite3_errstr(result_code) : description);
}

CoreError error_from_sqlite(sqlite3* db, int result_code) {
    const char* message = db ? sqlite3_errmsg(db) : nullptr;
    return error_from_sqlite(result_code, message ? message : "");
}

CoreError error_from_database_value(const std::string& description) {
    return storage_failure(description);
}

CoreError error_from_io(const std::error_code& error) {
    // Only these two categories are read as errno numbers. The same number in another category can
    // mean something else, so there the category's own message is used.
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        const int number = error.value();
        if (number == ENOSPC || number == EDQUOT) return disk_full();
        return error_from_io(system_description(number) + " (os error " + std::to_string(number) + ")");
    }
    return error_from_io(error.message());
}

CoreError error_from_io(const std::string& own_description) {
    return CoreError::io("The file couldn't be read or written (" + own_description + ").");
}

}  // namespace quenbar
