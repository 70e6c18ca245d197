/*
 * Replaces a library by a checked copy of a backup, doing the slow and fallible work before any
 * old file moves. restore_backup first settles an earlier interrupted restore, then copies the
 * backup into a partial file beside the library and saves a backup of the current one. Only then
 * does it write the intent, rename the old files aside and rename the partial into place. The
 * intent is on disk from before the first move until after the last, so recover_restore can tell
 * where a crash happened.
 */
#include "store/backup/restore.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/backup/backup_files.h"
#include "store/backup/checks.h"
#include "store/backup/recovery.h"
#include "store/core_error.h"
#include "store/output_file.h"
#include "store/file_handles.h"
#include "store/location.h"
#include "store/ids.h"
#include "store/library.h"
#include "shared/text.h"
#include "localization/localization.h"

namespace quenbar::backup {
namespace {

namespace fs = std::filesystem;

// The library comes first, so plan moves start with it when it exists and an undo in reverse order
// puts it back last.
constexpr const char* side_suffixes[] = {"", "-wal", "-shm", "-journal"};

std::error_code last_error() { return {errno, std::system_category()}; }

// Resolves symbolic links so that two spellings of one file compare equal. The file must exist, or
// this throws.
std::string canonical(const std::string& path) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error) throw error_from_io(error);
    return resolved.string();
}

void delete_intent(const std::string& library) {
    // An intent that is already gone counts as deleted.
    if (::unlink(intent_path(library).c_str()) != 0 && errno != ENOENT) throw error_from_io(last_error());
}

// The library the restore would replace, when it is one worth keeping a backup of.
std::unique_ptr<store::Connection> readable_library(const std::string& library) {
    try {
        auto connection = open_read_only(library);
        check_backup(*connection);
        return connection;
    } catch (const CoreError&) {
        // A library that cannot be opened or fails the check does not block the restore. It gets
        // no safety backup, but its files are still set aside.
        return nullptr;
    }
}

}  // namespace

void copy_library(store::Connection& backup, const std::string& target) {
    {
        // The first connection is closed at the end of this block, before the copy is reopened for
        // its check.
        store::Connection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* handle = sqlite3_backup_init(copy.handle(), "main", backup.handle(), "main");
        if (!handle) throw copy.error(sqlite3_errcode(copy.handle()));
        // A page count of -1 copies everything in one step, so any result but SQLITE_DONE, a busy
        // database included, is a failure. The handle is released before that result is judged.
        const int rc = sqlite3_backup_step(handle, -1);
        sqlite3_backup_finish(handle);
        if (rc != SQLITE_DONE) throw error_from_sqlite(rc, sqlite3_errstr(rc));
    }
    {
        store::Connection copy(target, SQLITE_OPEN_READWRITE);
        if (store::read_one(copy, "PRAGMA journal_mode=DELETE", {}, store::text_column) != "delete")
            throw CoreError::io(localization::text("Could not finish a single-file backup."));
        check_backup(copy);
    }
    // Both connections are closed by now, so the flush covers everything they wrote.
    location::sync_file(target);
}

RestorePlan plan_restore(const std::string& library, int64_t now_ms, const std::string& id,
                         std::optional<std::string>& set_aside) {
    RestorePlan plan{library, {now_ms, id}, partial_copy_path(library, id), {}};
    const std::string aside = set_aside_path(library, now_ms);
    // All four targets must be free, even those with no source file: a stray "-wal" beside the
    // set-aside library would be taken for its own.
    for (const char* suffix : side_suffixes) {
        const std::string to = location::with_suffix(aside, suffix);
        if (location::exists_no_follow(to)) throw CoreError::io(localization::format("A file already exists at {path}.", {{"path", text::repair_utf8(to)}}));
        const std::string from = location::with_suffix(library, suffix);
        if (location::exists_no_follow(from)) plan.moves.emplace_back(from, to);
    }
    // The moves keep the raw path bytes, while the reported path is repaired to valid UTF-8. With
    // nothing to move, none is reported.
    set_aside = plan.moves.empty() ? std::nullopt : std::optional<std::string>(text::repair_utf8(aside));
    return plan;
}

void write_restore_intent(const RestorePlan& plan) {
    export_::write_output_file(intent_path(plan.library), format_intent(plan.intent));
}

// Stops at the first failure, so the count is also the length of the prefix to undo: if the second
// of three moves fails, it returns 1. With no moves, `failure` is left as passed in.
size_t set_aside_old(const RestorePlan& plan, std::error_code& failure) {
    size_t done = 0;
    for (const auto& [from, to] : plan.moves) {
        if ((failure = location::rename_no_replace(from, to))) break;
        ++done;
    }
    return done;
}

// Needs the library name to be vacant, so it runs after set_aside_old. Once it succeeds the
// partial name is gone, which is how recover_restore recognises a finished swap.
std::error_code put_copy_in_place(const RestorePlan& plan) {
    return location::rename_no_replace(plan.partial, plan.library);
}

void finish_restore(const RestorePlan& plan) {
    // Makes the renames durable before the intent is dropped; the second sync makes its removal
    // durable.
    location::sync_parent_folder(plan.library);
    delete_intent(plan.library);
    location::sync_parent_folder(plan.library);
}

RestoreReport restore_backup(const std::string& library, const std::string& backup_path,
                             const std::string& backups_folder, int64_t now_ms) {
    if (auto service = location::synced_folder_kind(library, location::candidate_folders()))
        throw CoreError(CoreError::Kind::SyncedFolder, location::synced_folder_message(*service));
    if (location::exists_no_follow(library)) {
        // Restoring a library from itself is refused. A missing backup file already fails here, in
        // canonical.
        if (canonical(library) == canonical(backup_path)) throw not_a_backup();
        // The library object's connection would keep writing into the set-aside file.
        if (location::open_in_this_process(library))
            throw CoreError::refused(localization::text("Close the library before you restore a backup."));
    }
    // Runs before anything is read or planned, since it may rename library files and it clears the
    // old intent before a new one is written.
    recover_restore(library);

    RestoreReport report;
    auto backup = open_read_only(backup_path);
    report.books = check_backup(*backup);

    const fs::path parent = fs::path(library).parent_path();
    if (!parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) throw error_from_io(error);
    }

    const std::string id = store::new_id();
    const std::string partial = partial_copy_path(library, id);
    // O_EXCL makes an existing file an error, so the guard below deletes only a file this call
    // created.
    auto created = file_handles::open_file(partial, O_WRONLY | O_CREAT | O_EXCL, 0666);
    // Whatever happens, no partial copy outlives the call.
    struct PartialGuard {
        std::string path;
        ~PartialGuard() { store::remove_database_files(path); }
    } guard{partial};
    // Closed before SQLite opens the same file, because closing another descriptor of a file drops
    // the process's POSIX locks on it.
    created.close();

    copy_library(*backup, partial);
    backup.reset();

    bool current_exists = false;
    for (const char* suffix : side_suffixes) current_exists = current_exists || location::exists_no_follow(location::with_suffix(library, suffix));
    if (current_exists) {
        // A failure to write the safety backup ends the restore here, with the old files still in
        // place.
        if (auto current = location::exists_no_follow(library) ? readable_library(library) : nullptr) {
            std::error_code error;
            fs::create_directories(backups_folder, error);
            if (error) throw error_from_io(error);
            report.safetyBackup = write_backup_file(*current, backups_folder, BackupKind::beforeRestore, now_ms);
        }
    }

    // Planning can still refuse without leaving an intent behind, so it comes before the write.
    const RestorePlan plan = plan_restore(library, now_ms, id, report.setAside);
    write_restore_intent(plan);

    std::error_code failure;
    const size_t done = set_aside_old(plan, failure);
    if (!failure) failure = put_copy_in_place(plan);
    if (failure) {
        // Undoes the moves last to first: with done = 2 it reverts index 1, then 0. If an undo
        // step throws, the intent stays while the guard removes the partial, and the missing
        // library then tells recover_restore to carry on.
        for (size_t i = done; i-- > 0;)
            if (const auto error = location::rename_no_replace(plan.moves[i].second, plan.moves[i].first))
                throw error_from_io(error);
        location::sync_parent_folder(library);
        delete_intent(library);
        location::sync_parent_folder(library);
        throw error_from_io(failure);
    }
    finish_restore(plan);
    return report;
}

}  // namespace quenbar::backup
