/*
 * Settles a restore that stopped midway, using only which files are on disk. The intent file
 * supplies the time and id from which the partial and set-aside names are rebuilt. A partial copy
 * still present, or a missing library, means the swap did not finish and the old files go back.
 * Otherwise the restored library is already in place, and just the intent is removed.
 */
#include "store/backup/recovery.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "store/backup/restore_intent.h"
#include "store/core_error.h"
#include "store/location.h"
#include "localization/localization.h"

namespace quenbar::backup {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::optional<std::string> read_intent_file(const std::string& path) {
    // Separates "no restore pending" from an unreadable intent, which throws. An empty file gives
    // empty text, which parse_intent refuses.
    if (!location::exists_no_follow(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw error_from_io(last_error());
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw error_from_io(last_error());
    return buffer.str();
}

}  // namespace

void recover_restore(const std::string& library) {
    const std::string intent_file = intent_path(library);
    const auto text = read_intent_file(intent_file);
    if (!text) return;
    const RestoreIntent intent = parse_intent(*text);

    const std::string partial = partial_copy_path(library, intent.id);
    const bool partial_exists = location::exists_no_follow(partial);
    if (partial_exists || !location::exists_no_follow(library)) {
        // The swap did not finish: put the set-aside files back, the library last.
        const std::string set_aside = set_aside_path(library, intent.ms);
        // Checks every pair before the first rename, so a conflict found here leaves all files
        // where they were.
        for (const char* suffix : {"-journal", "-shm", "-wal", ""}) {
            const std::string from = location::with_suffix(set_aside, suffix);
            const std::string to = location::with_suffix(library, suffix);
            if (!location::exists_no_follow(from)) continue;
            if (location::exists_no_follow(to)) throw CoreError::io(localization::text("Both restore copies exist. Your library files have been preserved."));
        }
        // If this stops partway, the library is still missing, so the next call enters this branch
        // again.
        for (const char* suffix : {"-journal", "-shm", "-wal", ""}) {
            const std::string from = location::with_suffix(set_aside, suffix);
            if (!location::exists_no_follow(from)) continue;
            if (const auto error = location::rename_no_replace(from, location::with_suffix(library, suffix))) {
                if (error == std::errc::file_exists)
                    throw CoreError::io(localization::text("Both restore copies exist. Your library files have been preserved."));
                throw error_from_io(error);
            }
        }
        if (partial_exists && ::unlink(partial.c_str()) != 0 && errno != ENOENT)
            throw error_from_io(last_error());
    }

    // The renames must be on disk before the intent goes, since nothing else records the set-aside
    // name.
    location::sync_parent_folder(library);
    if (::unlink(intent_file.c_str()) != 0 && errno != ENOENT) throw error_from_io(last_error());
    location::sync_parent_folder(library);
}

}  // namespace quenbar::backup
