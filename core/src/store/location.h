#pragma once
// The library file on disk: side files, synced-folder recognition, the verified
// copy of the open library and flushing folders to stable storage.

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quenbar::store {
class Connection;
}

namespace quenbar::location {

struct SyncedFolderCandidates {
    std::vector<std::string> onedrive_folders;
    std::vector<std::string> dropbox_folders;
    std::optional<std::string> home_folder;
};

std::string with_suffix(const std::string& path, const std::string& suffix);
std::string partial_path(const std::string& path);

// Built afresh on every call from the environment and the services' settings files.
SyncedFolderCandidates candidate_folders();
// The path made absolute against the current folder; as given when that fails.
std::string absolute_path(const std::string& path);
std::string normalize_for_compare(const std::string& path, bool drive_path);
// The display name of the service that keeps the path in sync, if any.
std::optional<std::string> synced_folder_kind(const std::string& path, const SyncedFolderCandidates& candidates);
std::optional<std::string> library_location(const std::string& library_path);
std::string synced_folder_message(const std::string& service);

// Refuses an output path that is the library file or one of its side files.
void check_output_path(const std::string& output_path, const std::string& library_path);

// Renames without ever replacing an existing file; an error of kind EEXIST when
// `to` is taken. Falls back to a hard link where the file system has no exclusive
// rename, and to a checked rename where it has no hard links either.
std::error_code rename_no_replace(const std::string& from, const std::string& to);

// True when a descriptor of this process has the file open, as a library object's
// connection does; moving or replacing the file under it would lose its writes.
bool open_in_this_process(const std::string& path);

// Whether anything, a dangling link included, is at the path; other failures throw.
bool exists_no_follow(const std::string& path);

// Forces the file to stable storage; throws CoreError through the file rule.
void sync_file(const std::string& path);
// Forces the folder holding `path` to stable storage; throws CoreError through the file rule.
void sync_parent_folder(const std::string& path);

// Writes a verified, self-contained copy of the open library to `destination`.
// False when the destination or its partial sibling already exists.
bool write_verified_copy(store::Connection& connection, const std::string& destination);

}  // namespace quenbar::location
