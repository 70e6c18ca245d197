/*
 * Moves a SQLite library by copying it: the database is backed up into a temporary folder beside
 * the target, integrity-checked and synced, then renamed into place, and only after that is the
 * old file renamed away. move_library makes the refusals and builds the copy, while commit_move
 * does the switch and its rollback. A ".move-pending" folder next to the target marks the span in
 * which both places may hold a library, and a later attempt that finds it together with a file at
 * the target stops. Disk-full, storage and I/O errors go through move_failure, so the message
 * names the folder still in use.
 */
#include "store/move_library.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "localization/localization.h"
#include "store/location.h"
#include "store/connection.h"
#include "store/ids.h"
#include "shared/text.h"

namespace quenbar::location {
namespace {

namespace fs = std::filesystem;

// SQLite derives these names from the database file's name: the write-ahead log, its shared-memory
// index and the rollback journal.
constexpr const char* side_suffixes[] = {"-wal", "-shm", "-journal"};

std::string shown(const std::string& path) { return text::repair_utf8(path); }

// A bare file name has an empty parent path; "." stands in for it so the folder can still be
// created and joined.
std::string folder_of(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

CoreError io_error(const std::error_code& error) { return error_from_io(error); }
// Reads errno, so call it before anything else that may change errno.
std::error_code last_error() { return {errno, std::system_category()}; }

// lstat doesn't follow links, so a dangling link counts as taken. The answer is a snapshot; the
// renames go through rename_no_replace, which refuses a taken name itself.
bool name_taken(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

bool ends_with_partial(const std::string& path) {
    static const std::string suffix = ".partial";
    if (path.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = path[path.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

std::string random_name() {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // The bound is inclusive and sizeof counts the closing NUL: 62 characters give a size of 63,
    // so the last index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string name = ".quenbar-move-";
    for (int i = 0; i < 6; ++i) name += alphabet[pick(source)];
    return name;
}

// Removes the temporary folder with whatever is still in it, however the move ends.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& parent, const std::string& from, const std::string& to) {
        // mkdir is itself the test for a free name: a taken one leads to another random name, any
        // other error ends the move. The parent folder must already exist.
        for (;;) {
            path_ = (fs::path(parent) / random_name()).string();
            if (::mkdir(path_.c_str(), 0777) == 0) return;
            if (errno != EEXIST) throw move_failure(from, to, io_error(last_error()));
        }
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Retires the old library and the side files it has, all or none: the side files
// go with it so a library created later at the old path never meets a stale log.
// On failure every rename done is undone; `undone` tells whether that worked.
std::error_code retire(const std::string& from, const std::string& retired, bool& undone) {
    std::vector<std::pair<std::string, std::string>> done;
    std::error_code failure;
    // The main file goes first; when this rename fails nothing has changed, so there is nothing to
    // undo.
    if ((failure = rename_no_replace(from, retired))) {
        undone = true;
        return failure;
    }
    done.emplace_back(from, retired);
    for (const char* suffix : side_suffixes) {
        const std::string side = with_suffix(from, suffix);
        if (!name_taken(side)) continue;
        if ((failure = rename_no_replace(side, with_suffix(retired, suffix)))) break;
        done.emplace_back(side, with_suffix(retired, suffix));
    }
    if (!failure) return {};
    undone = true;
    // Undone in reverse, so the main file returns last. If "-wal" moved and "-shm" failed, "-wal"
    // is back before a database reappears at the old name. A failed step doesn't stop the others.
    for (auto it = done.rbegin(); it != done.rend(); ++it)
        if (rename_no_replace(it->second, it->first)) undone = false;
    return failure;
}

}  // namespace

// Other kinds pass through unchanged. The kind is kept, so an error that was already wrapped would
// get the move text a second time.
CoreError move_failure(const std::string& from, const std::string& to, const CoreError& error) {
    const auto kind = error.kind();
    if (kind != CoreError::Kind::DiskFull && kind != CoreError::Kind::Storage && kind != CoreError::Kind::Io)
        return error;
    const std::string text =
        localization::format("Quenbar couldn't move your library to {newFolder}, so it's still using it in {oldFolder}.",
                             {{"newFolder", shown(folder_of(to))}, {"oldFolder", shown(folder_of(from))}});
    return {kind, text + " " + error.message()};
}

CoreError unfinished_move_error(const std::string& from, const std::string& to) {
    return CoreError::io(localization::format(
        "Quenbar couldn't finish moving your library. Your writing is still in {oldFolder}. Remove {newFile} before "
        "you start Quenbar again.",
        {{"oldFolder", shown(folder_of(from))}, {"newFile", shown(to)}}));
}

// The backup interface reads through SQLite, so changes still sitting in the write-ahead log are
// copied too, which a plain copy of the main file would miss. The source is opened without the
// create flag, so a missing file is an error.
void backup_into(const std::string& source, const std::string& copy) {
    store::Connection from(source, SQLITE_OPEN_READWRITE);
    store::Connection into(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* backup = sqlite3_backup_init(into.handle(), "main", from.handle(), "main");
    // SQLite stores a failed backup start in the destination connection, so the error is read from
    // there.
    if (!backup) throw into.error(sqlite3_errcode(into.handle()));
    int rc;
    do {
        // SQLITE_OK means pages remain: 250 pages take steps of 100, 100 and 50, the last
        // answering SQLITE_DONE. Any other code, busy included, ends the loop and is thrown after
        // the backup is released.
        rc = sqlite3_backup_step(backup, 100);
    } while (rc == SQLITE_OK);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw error_from_sqlite(rc, sqlite3_errstr(rc));
}

void verify_copy(const std::string& copy) {
    store::Connection connection(copy, SQLITE_OPEN_READWRITE);
    std::string detail;
    try {
        // A sound database answers with the single row "ok"; otherwise the first row describes a
        // problem and becomes the detail. An SQLite error while reading is treated the same way.
        detail = store::read_one(connection, "PRAGMA integrity_check", {}, store::text_column)
                     .value_or("no result");
    } catch (const CoreError& error) {
        detail = error.message();
    }
    if (detail != "ok")
        throw CoreError::storage(localization::format(
            "The copy of your library didn't check out ({detail}), so Quenbar left your library where it is.",
            {{"detail", detail}}));
}

// Ends in one of three states: the library is at `to`; or move_failure is thrown with `from` in
// place and nothing of this move left at `to`; or unfinished_move_error is thrown with a file at
// `to` and the marker kept, which move_library recognises next time.
void commit_move(const std::string& copy, const std::string& to, const std::string& from,
                 const std::string& retired) {
    // Until the copy reaches `to`, a failure deletes it.
    struct CopyGuard {
        std::string path;
        ~CopyGuard() {
            if (!path.empty()) ::unlink(path.c_str());
        }
    } guard{copy};

    // The marker must exist before the copy gets its final name, so that a crash in between can be
    // recognised. A marker folder left by an earlier attempt is reused.
    const std::string marker = with_suffix(to, ".move-pending");
    if (::mkdir(marker.c_str(), 0777) != 0) {
        const auto error = last_error();
        std::error_code ignored;
        if (error.value() != EEXIST || !fs::is_directory(marker, ignored))
            throw move_failure(from, to, io_error(error));
    }
    if (const auto error = rename_no_replace(copy, to)) {
        ::rmdir(marker.c_str());
        throw move_failure(from, to, io_error(error));
    }
    guard.path.clear();

    // The new name must be on disk before the old one goes; until then the old
    // library is the writer's only safe copy.
    std::optional<CoreError> failure;
    // Stays true when the folder sync fails, because retire has not run and there is nothing to
    // put back.
    bool undone = true;
    try {
        sync_parent_folder(to);
    } catch (const CoreError& error) {
        failure = error;
    }
    if (!failure) {
        if (const auto error = retire(from, retired, undone)) failure = io_error(error);
    }
    if (!failure) {
        ::rmdir(marker.c_str());
        return;
    }
    // Some of the old files may still carry their retired names, so the copy at `to` is kept
    // rather than deleted.
    if (!undone) throw unfinished_move_error(from, to);

    // The old library is still at `from`: take the copy back out of `to`.
    if (::unlink(to.c_str()) == 0 || errno == ENOENT) {
        ::rmdir(marker.c_str());
        throw move_failure(from, to, *failure);
    }
    // When the copy can't be deleted it is renamed out of the way, with the time in milliseconds
    // to keep attempts apart.
    const std::string set_aside = to + ".unfinished-move-" + std::to_string(store::now_ms());
    if (name_taken(set_aside) || rename_no_replace(to, set_aside)) throw unfinished_move_error(from, to);
    ::rmdir(marker.c_str());
    throw move_failure(from, to, *failure);
}

void move_library(const std::string& from, const std::string& to) {
    if (auto service = synced_folder_kind(to, candidate_folders()))
        throw CoreError(CoreError::Kind::SyncedFolder, synced_folder_message(*service));
    if (ends_with_partial(from))
        throw move_failure(from, to, CoreError::io(localization::text(
                                         "Choose the original library file to move. A partial copy cannot be moved.")));
    std::error_code error;
    if (!fs::is_regular_file(fs::status(from, error)))
        throw CoreError::not_found(localization::format("There's no library at {oldFile} to move to {newFile}.",
                                                        {{"oldFile", shown(from)}, {"newFile", shown(to)}}));
    // A library object of this process would go on writing into the retired file.
    if (open_in_this_process(from))
        throw CoreError::refused(localization::text("Close the library before you move it."));
    // A marker without a file at `to` passes, since commit_move can reuse it; both together mean
    // an earlier switch stopped halfway.
    if (fs::is_regular_file(fs::status(to, error)) && fs::is_directory(fs::status(with_suffix(to, ".move-pending"), error)))
        throw unfinished_move_error(from, to);

    const std::string retired = with_suffix(from, ".moved");
    // Checked before the costly copy. SQLite would take a foreign log or journal beside `to` for
    // the new library's own, and taken retired names would make retire fail.
    for (const std::string& name : {to, with_suffix(to, "-wal"), with_suffix(to, "-journal"), retired,
                                    with_suffix(retired, "-wal"), with_suffix(retired, "-shm"),
                                    with_suffix(retired, "-journal")})
        if (name_taken(name))
            throw move_failure(from, to,
                               CoreError::io(localization::format(
                                   "There's already a file at {file}, so Quenbar left your library where it is.",
                                   {{"file", shown(name)}})));

    const std::string folder = folder_of(to);
    fs::create_directories(folder, error);
    if (error) throw move_failure(from, to, io_error(error));

    // Placed inside the target folder so the final rename stays on one file system. It must
    // outlive commit_move, which renames the copy out of it.
    TemporaryFolder temporary(folder, from, to);
    const std::string copy = (fs::path(temporary.path()) / "library.sqlite.partial").string();
    try {
        backup_into(from, copy);
        verify_copy(copy);
        sync_file(copy);
    } catch (const CoreError& failure) {
        throw move_failure(from, to, failure);
    }
    // Outside the try block because commit_move already wraps its own failures.
    commit_move(copy, to, from, retired);
}

}  // namespace quenbar::location
