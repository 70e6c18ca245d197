/*
 * Judges whether a library path lies in a synced folder, and writes verified backup copies. The
 * first part gathers sync folders from the environment, Dropbox's info files and the home folder,
 * then compares them with the path as normalized text. The second part fills a partial file from a
 * live connection, checks it, flushes it, renames it without replacing anything and flushes the
 * folder. That order means the final name appears only once the content is complete and on disk.
 */
#include "store/location.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <unicode/unistr.h>

#include "store/core_error.h"
#include "store/output_path.h"
#include "store/file_handles.h"
#include "store/connection.h"
#include "store/helpers.h"
#include "shared/text.h"
#include "localization/localization.h"

namespace quenbar::location {
namespace {

namespace fs = std::filesystem;

// How long a copy waits in all for a source that another connection keeps busy.
constexpr auto busy_source_limit = std::chrono::seconds(3);

std::error_code last_error() { return {errno, std::system_category()}; }

bool is_blank(const std::string& text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string::npos; }

// A variable that is unset and one that holds only white space both count as absent.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || is_blank(value)) return std::nullopt;
    return text::repair_utf8(value);
}

bool is_drive_path(const std::string& path) {
    return path.size() >= 2 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
           path[1] == ':';
}

bool contains(const std::string& folder, const std::string& normalized_path, bool drive_path) {
    const std::string f = normalize_for_compare(folder, drive_path);
    // The match must end at a folder boundary: "/home/a/Box" contains "/home/a/Box/x" but not
    // "/home/a/Boxes". A folder that normalizes to nothing, such as "/", contains no path, or it
    // would match everything.
    if (f.empty() || normalized_path.compare(0, f.size(), f) != 0) return false;
    return normalized_path.size() == f.size() || normalized_path[f.size()] == '/';
}

void collect_paths(const nlohmann::ordered_json& value, std::vector<std::string>& out) {
    if (value.is_array()) {
        for (const auto& element : value) collect_paths(element, out);
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            // Takes string members called "path" at any depth; a "path" that holds an object or
            // array is searched like other members.
            if (key == "path" && member.is_string())
                out.push_back(member.get<std::string>());
            else
                collect_paths(member, out);
        }
    }
}

// Detection is best effort: a file that is missing, not UTF-8 or not valid JSON adds no folders
// and raises no error. Parsing runs with exceptions off and reports failure as a discarded value.
void read_dropbox_info(const std::string& file, std::vector<std::string>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string content = buffer.str();
    if (!text::is_valid_utf8(content)) return;
    while (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
    auto json = nlohmann::ordered_json::parse(content, nullptr, false);
    if (json.is_discarded()) return;
    collect_paths(json, out);
}

std::optional<std::string> home_folder() {
    // HOME takes precedence; the user database is asked only when it is unset or blank.
    if (auto home = environment("HOME")) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && !is_blank(entry->pw_dir))
        return text::repair_utf8(entry->pw_dir);
    return std::nullopt;
}

void fsync_path(const std::string& path, int flags) {
    // Flushing through a fresh descriptor works because fsync covers the file's data, whichever
    // descriptor wrote it.
    const auto fd = file_handles::open_file(path, flags);
    int rc;
    do {
        rc = ::fsync(fd.get());
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) throw error_from_io(last_error());
}

// Deletes the partial copy on every path out of the copy but success.
class PartialFile {
public:
    explicit PartialFile(std::string path) : path_(std::move(path)) {}
    ~PartialFile() {
        // An empty path marks a released guard, whose file must stay.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void release() { path_.clear(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

std::string with_suffix(const std::string& path, const std::string& suffix) { return path + suffix; }

std::string partial_path(const std::string& path) { return with_suffix(path, ".partial"); }

SyncedFolderCandidates candidate_folders() {
    SyncedFolderCandidates candidates;
    for (const char* name : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"})
        if (auto value = environment(name)) candidates.onedrive_folders.push_back(*value);
    candidates.home_folder = home_folder();

    std::vector<std::string> info_files;
    for (const char* name : {"APPDATA", "LOCALAPPDATA"})
        if (auto folder = environment(name)) info_files.push_back((fs::path(*folder) / "Dropbox" / "info.json").string());
    if (candidates.home_folder)
        info_files.push_back((fs::path(*candidates.home_folder) / ".dropbox" / "info.json").string());
    for (const auto& file : info_files) read_dropbox_info(file, candidates.dropbox_folders);
    return candidates;
}

std::string absolute_path(const std::string& path) {
    // Drive paths and paths with a leading backslash count as absolute here too, so "C:\Books" is
    // not joined to the current folder.
    if (is_drive_path(path) || (!path.empty() && (path[0] == '/' || path[0] == '\\'))) return text::repair_utf8(path);
    std::error_code error;
    const auto current = path.empty() ? fs::path() : fs::current_path(error);
    // An empty path, or a current folder that can't be determined, gives the input back and no
    // error.
    if (path.empty() || error) return text::repair_utf8(path);
    return text::repair_utf8((current / path).string());
}

// "C:\Books\" as a drive path becomes "c:/books", while "/home/A/" becomes "/home/A": case is
// folded for drive paths only. The root "/" becomes empty, which callers must allow for.
std::string normalize_for_compare(const std::string& path, bool drive_path) {
    std::string result = path;
    for (char& c : result)
        if (c == '\\') c = '/';
    while (!result.empty() && result.back() == '/') result.pop_back();
    if (drive_path) result = text::to_lower(result);
    return result;
}

std::optional<std::string> synced_folder_kind(const std::string& path, const SyncedFolderCandidates& candidates) {
    const std::string absolute = absolute_path(path);
    // The tested path alone decides this, and the candidate folders are then normalized by the
    // same rule, so both sides stay comparable.
    const bool drive = is_drive_path(absolute);
    const std::string p = normalize_for_compare(absolute, drive);

    for (const auto& folder : candidates.onedrive_folders)
        if (contains(folder, p, drive)) return "OneDrive";
    for (const auto& folder : candidates.dropbox_folders)
        if (contains(folder, p, drive)) return "Dropbox";

    if (candidates.home_folder) {
        const std::string home = normalize_for_compare(*candidates.home_folder, drive);
        if (contains(home + "/Library/Mobile Documents", p, drive)) return "iCloud Drive";
        const std::string cloud = home + "/Library/CloudStorage/";
        // Each provider has a folder of its own below this one, and only the start of its name is
        // matched: "OneDrive-Personal" counts as OneDrive.
        if (!home.empty() && p.compare(0, cloud.size(), cloud) == 0) {
            const std::string rest = p.substr(cloud.size());
            const std::string name = rest.substr(0, rest.find('/'));
            // The shortest known prefix, "Box", has three characters, so a shorter name can't
            // match.
            if (name.size() >= 3) {
                static const std::pair<const char*, const char*> providers[] = {
                    {"OneDrive", "OneDrive"}, {"Dropbox", "Dropbox"}, {"GoogleDrive", "Google Drive"}, {"Box", "Box"}};
                for (const auto& [prefix, service] : providers)
                    if (name.rfind(prefix, 0) == 0) return service;
            }
        }
    }

    // Catches Google Drive mounted as a drive letter, where no candidate folder names it: "G:\My
    // Drive\Novel" arrives as "g:/my drive/novel" and its first folder is "my drive". The names
    // below are in lower case because drive paths have been folded.
    if (drive && p.size() >= 3 && p[2] == '/') {
        const auto start = p.find_first_not_of('/', 2);
        if (start != std::string::npos) {
            const std::string first = p.substr(start, p.find('/', start) - start);
            if (first == "my drive" || first == "shared drives") return "Google Drive";
        }
    }
    return std::nullopt;
}

std::optional<std::string> library_location(const std::string& library_path) {
    return synced_folder_kind(library_path, candidate_folders());
}

std::string synced_folder_message(const std::string& service) {
    return localization::format(
        "{service} keeps this folder in sync, and syncing can damage a library while it's open. Keep the library in a "
        "folder that isn't synced; you can still back up to {service}.",
        {{"service", service}});
}

void check_output_path(const std::string& output_path, const std::string& library_path) {
    // Both paths go through the same resolution before they are compared. The suffixes cover the
    // files SQLite keeps beside a database, so for a library "/b/x.db" the output "/b/x.db-wal" is
    // refused as well.
    const std::string output = export_::resolve_output_path(output_path);
    const std::string library = export_::resolve_output_path(library_path);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (output == with_suffix(library, suffix))
            throw CoreError::refused(localization::text("Choose a different file. This one belongs to the open library."));
}

std::error_code rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only errors that signal missing support go on to the fallbacks. Others, such as EEXIST for a
    // name already taken, go straight to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return last_error();
    // No exclusive rename on this file system: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    // As above, an existing target ends here; only a file system that can't make hard links
    // reaches the last resort.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return last_error();
    // Neither: look first. Only another writer racing into the same name can slip by.
    struct stat info{};
    if (::lstat(to.c_str(), &info) == 0) return std::make_error_code(std::errc::file_exists);
    if (errno != ENOENT) return last_error();
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
}

bool open_in_this_process(const std::string& path) {
    struct stat target{};
    // Files are compared by device and inode, so another name or a link for the same file is still
    // recognized.
    if (::stat(path.c_str(), &target) != 0) return false;
    const file_handles::Directory fds(::opendir("/proc/self/fd"));
    if (!fds) return false;
    // Reading the folder needs a descriptor of its own, which appears in the listing and must be
    // skipped.
    const int own = ::dirfd(fds.get());
    while (const dirent* entry = ::readdir(fds.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers.
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        struct stat info{};
        if (::fstat(static_cast<int>(fd), &info) == 0 && info.st_dev == target.st_dev && info.st_ino == target.st_ino)
            return true;
    }
    return false;
}

bool exists_no_follow(const std::string& path) {
    struct stat info{};
    // lstat sees the link itself, so a dangling symbolic link counts as existing. An error other
    // than ENOENT is thrown, because it does not show that the name is free.
    if (::lstat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT) return false;
    throw error_from_io(std::error_code(errno, std::system_category()));
}

void sync_file(const std::string& path) { fsync_path(path, O_RDWR); }

void sync_parent_folder(const std::string& path) {
    // A bare file name has no parent part and lies in the current folder.
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    fsync_path(folder, O_RDONLY | O_DIRECTORY);
}

// False means that the destination or its partial file already exists; other failures throw. True
// comes only after both the copy and its folder entry have been flushed.
bool write_verified_copy(store::Connection& connection, const std::string& destination) {
    std::error_code error;
    // The link itself is examined, so even a dangling one occupies the name. A missing file may
    // also be reported through the error code, which is why that one error is let pass.
    if (fs::exists(fs::symlink_status(destination, error))) return false;
    if (error && error != std::errc::no_such_file_or_directory) throw error_from_io(error);
    // The copy reads through this same connection and would otherwise take in its uncommitted
    // changes.
    if (connection.in_transaction())
        throw CoreError::storage(localization::text("Finish the current library transaction before backing up."));

    const std::string partial = partial_path(destination);
    // Exclusive creation decides between two copies to the same destination: the loser sees EEXIST
    // and returns false. The guard starts only afterwards, so the loser never deletes the winner's
    // partial file.
    file_handles::FileDescriptor created(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (created.get() < 0) {
        if (errno == EEXIST) return false;
        throw error_from_io(last_error());
    }
    // An absolute path keeps the deletion independent of the current folder at that moment.
    PartialFile guard(absolute_path(partial));
    // Closed before SQLite opens the file, because closing any descriptor of a file drops the
    // POSIX locks this process holds on it.
    created.close();

    {
        // The connection to the copy closes at the end of this block, before the file is flushed
        // and renamed.
        store::Connection copy(partial, SQLITE_OPEN_READWRITE);
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", connection.handle(), "main");
        if (!backup) throw copy.error(sqlite3_errcode(copy.handle()));
        int rc;
        // Sums only the time spent waiting, and successful steps do not reset it. Each sleep is
        // measured because it can last longer than the millisecond asked for.
        auto busy_for = std::chrono::steady_clock::duration::zero();
        for (;;) {
            // Copies up to 512 pages a step, which is 2 MiB with 4096-byte pages. The source is
            // not kept locked between steps, so other connections can get their turn.
            rc = sqlite3_backup_step(backup, 512);
            if (rc == SQLITE_OK) {
                std::this_thread::yield();
            } else if (((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) && busy_for < busy_source_limit) {
                const auto start = std::chrono::steady_clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                busy_for += std::chrono::steady_clock::now() - start;
            } else {
                break;
            }
        }
        // Must run before the checks below throw, or the backup handle would leak.
        sqlite3_backup_finish(backup);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw CoreError::storage(localization::text("The library stayed busy, so the backup couldn't be made. Try again in a moment."));
        if (rc != SQLITE_DONE) throw error_from_sqlite(rc, sqlite3_errstr(rc));

        // The copied header carries over the source's write-ahead mode. Leaving it makes the
        // backup a single file that needs no "-wal" beside it.
        const std::string journal = store::set_journal_mode_delete(copy);
        const std::string check = store::quick_check(copy);
        if (journal != "delete" || check != "ok") throw CoreError::storage(localization::text("The backup integrity check failed."));
    }
    // Flushed before the rename, so a crash can't leave the final name on content that never
    // reached the disk.
    sync_file(partial);

    // Another writer may have taken the name since the first check; the guard then removes the
    // partial file.
    if (const auto moved = rename_no_replace(partial, destination)) {
        if (moved == std::errc::file_exists) return false;
        throw error_from_io(moved);
    }
    // Released before the folder is flushed: if that throws, the finished copy stays under its
    // final name.
    guard.release();
    sync_parent_folder(destination);
    return true;
}

}  // namespace quenbar::location
