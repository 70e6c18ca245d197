/*
 * Opens backup files read-only and judges whether they can be restored. check_backup is the strict
 * test and throws a refusal; describe_backup runs the same test for display and turns a refusal
 * into text in its result. Both look at the schema version before anything else, because a file
 * from a newer version gets its own message instead of the general one.
 */
#include "store/backup/checks.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "localization/localization.h"
#include "shared/text.h"

namespace quenbar::backup {
namespace {


int64_t user_version(store::Connection& connection) {
    return store::read_one(connection, "PRAGMA user_version", {}, [](const store::Row& row) { return row.integer(0); })
        .value_or(0);
}

}  // namespace

CoreError not_a_backup() { return CoreError::refused(localization::text("This file isn't a Quenbar backup.")); }

// Without the create flag SQLite fails on a missing file instead of making an empty one. NOMUTEX
// means that the connection must not be used by two threads at once.
std::unique_ptr<store::Connection> open_read_only(const std::string& path) {
    try {
        return std::make_unique<store::Connection>(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    } catch (const CoreError&) {
        throw not_a_backup();
    }
}

uint32_t check_backup(store::Connection& connection) {
    int64_t version = 0;
    std::optional<std::string> quick;
    try {
        version = user_version(connection);
    } catch (const CoreError&) {
        throw not_a_backup();
    }
    // Version 11 stops here, 1 to 10 go on to the integrity check, and 0, SQLite's default for a
    // database that never set one, is refused below.
    if (version > current_schema_version) throw CoreError::refused(
            localization::text("This backup was made by a newer version of Quenbar. Update the app to restore it."));
    try {
        quick = store::read_one(connection, "PRAGMA quick_check", {}, store::text_column);
    } catch (const CoreError&) {
        throw not_a_backup();
    }
    // quick_check answers with the single row "ok" for a sound file; a missing row compares
    // unequal as well and is refused.
    if (version <= 0 || quick != "ok") throw not_a_backup();
    try {
        // Fails on a database without a project table, which therefore is refused too.
        const auto count =
            store::read_one(connection, "SELECT COUNT(*) FROM project", {}, [](const store::Row& row) {
                return row.integer(0);
            });
        return static_cast<uint32_t>(count.value_or(0));
    } catch (const CoreError&) {
        throw not_a_backup();
    }
}

BackupFile describe_backup(const std::string& path, BackupKind kind) {
    BackupFile file;
    // Repaired for display only; the file itself is opened by the original path.
    file.path = text::repair_utf8(path);
    file.kind = kind;
    file.kindLabel = kind == BackupKind::manual          ? "Manual"
                     : kind == BackupKind::beforeRestore ? "Before restore"
                                                         : "Automatic";
    file.madeAtMs = file_modified_ms(path).value_or(0);
    struct stat info{};
    file.sizeBytes = ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    file.restorable = false;
    file.contents = "Can't be read";

    try {
        const auto connection = open_read_only(path);
        // Tested here as well, since the refusal from check_backup would be caught below and leave
        // "Can't be read".
        if (user_version(*connection) > current_schema_version) {
            file.contents = "Made by a newer version of Quenbar";
            return file;
        }
        const uint32_t books = check_backup(*connection);
        const int64_t sum = store::read_one(*connection, "SELECT COALESCE(SUM(word_count),0) FROM chapter", {},
                                            [](const store::Row& row) { return row.integer(0); })
                                .value_or(0);
        const uint64_t words = sum < 0 ? 0 : static_cast<uint64_t>(sum);
        const std::string count = localization::format_count(words);
        file.contents = std::to_string(books) + (books == 1 ? " book" : " books") + " \u00B7 " +
                        localization::format(words == 1 ? "{count} word" : "{count} words", {{"count", count}});
        // Set last, so that a failure in any query above leaves the file marked as not restorable.
        file.restorable = true;
    } catch (const CoreError&) {
    }
    return file;
}

std::optional<int64_t> file_modified_ms(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return std::nullopt;
    const int64_t seconds = info.st_mtim.tv_sec;
    // The spare second leaves room for the milliseconds added below. For example, 12 s and
    // 345678901 ns give 12345.
    if (seconds > INT64_MAX / 1000 - 1) return std::nullopt;
    return seconds * 1000 + info.st_mtim.tv_nsec / 1000000;
}

}  // namespace quenbar::backup
