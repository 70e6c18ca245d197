/*
 * Writes dated copies of the library into one or two folders and thins out the automatic ones.
 * make_backup holds the library's lock for the whole run, asks backup_is_due unless the run is
 * manual, and passes each folder to write_into, which turns a CoreError into an entry of the
 * outcome's failures. The change count and the pending flag kept in the library carry the decision
 * from one run to the next, and only a copy in the first folder marks the changes as backed up.
 */
#include "store/backup/backup_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "store/backup/checks.h"
#include "store/backup/names.h"
#include "store/backup/settings.h"
#include "store/core_error.h"
#include "store/location.h"
#include "shared/text.h"
#include "localization/localization.h"

namespace quenbar::backup {
namespace {

namespace fs = std::filesystem;

bool is_folder(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool can_stat(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

// None when the path can't be resolved, for example because it doesn't exist.
std::optional<std::string> canonical(const std::string& path) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    return resolved.string();
}

// Newest first; equal or unknown times by path, the greater path first.
struct Dated {
    std::string path;
    std::optional<int64_t> ms;
};
bool newer_first(const Dated& a, const Dated& b) {
    // Files without a time sort behind all dated ones, so pruning removes them first.
    if (a.ms.has_value() != b.ms.has_value()) return a.ms.has_value();
    if (a.ms && *a.ms != *b.ms) return *a.ms > *b.ms;
    return fs::path(a.path) > fs::path(b.path);
}

// A change count other than that of the last backup settles it at once. With an equal count, the
// files are consulted only while `backup_pending` is set: the library's modification time at
// opening must be later than the newest automatic backup. Manual copies don't count here.
bool backup_is_due(store::Library& library, store::Connection& connection, const std::string& folder,
                   uint64_t changes) {
    if (changes != library.backed_up_changes) return true;
    if (!library.backup_pending) return false;
    std::optional<int64_t> newest;
    for (const auto& entry : scan_folder(folder)) {
        if (entry.kind != BackupKind::automatic) continue;
        if (const auto ms = file_modified_ms(entry.path)) newest = std::max(newest.value_or(*ms), *ms);
    }
    if (newest) return library.modified_at_open_ms && *library.modified_at_open_ms > *newest;
    // With no dated automatic backup to compare against, one is due as soon as the library holds a
    // project.
    return store::read_one(connection, "SELECT EXISTS(SELECT 1 FROM project)", {},
                           [](const store::Row& row) { return row.flag(0); })
        .value_or(false);
}

// Automatic backups also prune their folder; a pruning failure is reported, but the
// new file counts as made so that the next run does not copy again for nothing.
void write_into(store::Connection& connection, const std::string& folder, BackupKind kind, int64_t now_ms,
                BackupOutcome& outcome, bool& written) {
    written = false;
    try {
        outcome.made.push_back(write_backup_file(connection, folder, kind, now_ms));
        written = true;
        if (kind == BackupKind::automatic) prune_automatic_backups(folder);
    } catch (const CoreError& error) {
        outcome.failures.push_back(error.message());
    }
}

}  // namespace

BackupFile write_backup_file(store::Connection& connection, const std::string& folder, BackupKind kind,
                             int64_t now_ms) {
    // The folder is not created here. make_backup creates only the first one, so a missing second
    // folder ends up as a reported failure.
    if (!is_folder(folder))
        throw CoreError::io(localization::format("The folder {folder} isn't there. Is the drive connected?",
                                                  {{"folder", text::repair_utf8(folder)}}));
    // The number resolves names taken within the same second: the first file carries none, the
    // next one 2, then 3. A false result from the copy also moves on to the next number, while an
    // exception ends the search.
    for (uint32_t n = 1; n <= 10000; ++n) {
        const std::string path = (fs::path(folder) / backup_file_name(now_ms, n, kind)).string();
        if (can_stat(path)) continue;
        if (location::write_verified_copy(connection, path)) return describe_backup(path, kind);
    }
    throw CoreError::io(localization::text("Could not reserve a backup name."));
}

void prune_automatic_backups(const std::string& folder) {
    std::vector<Dated> automatic;
    for (const auto& entry : scan_folder(folder))
        if (entry.kind == BackupKind::automatic) automatic.push_back({entry.path, file_modified_ms(entry.path)});
    if (automatic.size() <= kept_automatic_backups) return;
    std::sort(automatic.begin(), automatic.end(), newer_first);
    // One file that can't be deleted must not keep the others from going.
    std::optional<CoreError> first_failure;
    // Sorted newest first, so with 23 files those at indexes 20 to 22 go. A file already gone
    // (ENOENT) counts as deleted.
    for (size_t i = kept_automatic_backups; i < automatic.size(); ++i)
        if (::unlink(automatic[i].path.c_str()) != 0 && errno != ENOENT && !first_failure)
            first_failure = error_from_io(std::error_code(errno, std::system_category()));
    if (first_failure) throw *first_failure;
}

BackupOutcome make_backup(store::Library& library, const std::string& folder, int64_t now_ms, bool manual) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const BackupSettings settings = read_backup_settings(connection);
    // Read before the copy, so that a change counted while it runs still differs from
    // `backed_up_changes` at the next run.
    const uint64_t changes = library.change_counter->load();

    BackupOutcome outcome;
    outcome.skipped = false;
    // Clearing the flag also when automatic backups are off means that from here on only a new
    // change makes one due.
    if (!manual && (!settings.automatic || !backup_is_due(library, connection, folder, changes))) {
        library.backup_pending = false;
        outcome.skipped = true;
        return outcome;
    }

    const BackupKind kind = manual ? BackupKind::manual : BackupKind::automatic;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        outcome.failures.push_back(error_from_io(error).message());
    } else {
        bool written = false;
        write_into(connection, folder, kind, now_ms, outcome, written);
        // After a failure both values stay as they were and the next automatic run tries again,
        // even if the second folder gets its copy below.
        if (written) {
            library.backed_up_changes = changes;
            library.backup_pending = false;
        }
    }

    if (settings.alsoFolder) {
        const std::string& also = *settings.alsoFolder;
        const auto first = canonical(folder);
        const auto second = canonical(also);
        // Compared after the first folder was created, so that it can resolve. A second path that
        // links to the first gets no duplicate. If neither resolves they count as the same place,
        // but a second folder that can't be reached still goes to write_into, which reports it.
        const bool same_place = (first && second && *first == *second) || (!first && !second);
        if (!same_place || !can_stat(also)) {
            bool written = false;
            write_into(connection, also, kind, now_ms, outcome, written);
        }
    }
    return outcome;
}

BackupOutcome backup_now(store::Library& library, const std::string& folder, int64_t now_ms) {
    return make_backup(library, folder, now_ms, true);
}

BackupOutcome backup_start(store::Library& library, const std::string& folder, int64_t now_ms) {
    return make_backup(library, folder, now_ms, false);
}

}  // namespace quenbar::backup
