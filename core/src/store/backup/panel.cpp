/*
 * Gathers what the backup settings show, without writing anything. list_backups finds files by
 * name and describes each one, which means opening and checking it, so the time a panel takes
 * grows with the number and size of the backups. local_backup_contents instead stops at the newest
 * file that passes the check.
 */
#include "store/backup/panel.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "store/backup/checks.h"
#include "store/backup/names.h"
#include "store/backup/settings.h"
#include "store/core_error.h"

namespace quenbar::backup {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> canonical(const std::string& path) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    return resolved.string();
}

const char* show_folder_label(Platform platform) {
    switch (platform) {
        case Platform::windows: return "Show in Explorer";
        case Platform::linux_: return "Show in Files";
        // Finder is also the answer for a value outside the enum.
        case Platform::mac: break;
    }
    return "Show in Finder";
}

}  // namespace

std::vector<BackupFile> list_backups(const std::vector<std::string>& folders) {
    std::vector<BackupFile> files;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        const auto resolved = canonical(folder);
        // Folders are compared by resolved path: if /b links to /a, only the first of them is
        // listed. One that can't be resolved is left out without an error.
        if (!resolved || !seen.insert(*resolved).second) continue;
        for (const auto& entry : scan_folder(*resolved)) files.push_back(describe_backup(entry.path, entry.kind));
    }
    std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
        // describe_backup gives 0 for an unknown time, which puts such files at the end; equal
        // times fall back to the greater path.
        if (a.madeAtMs != b.madeAtMs) return a.madeAtMs > b.madeAtMs;
        return a.path > b.path;
    });
    return files;
}

BackupPanel backup_panel(const std::string& folder, Platform platform, const BackupSettings& settings) {
    std::vector<std::string> folders{folder};
    if (settings.alsoFolder) folders.push_back(*settings.alsoFolder);
    BackupPanel panel;
    panel.title = "Backup and sync";
    panel.thisComputer = "On this computer";
    panel.folder = folder;
    // The 20 is plain text here and has to follow `kept_automatic_backups`.
    panel.folderLine = folder + " \u00B7 after every session \u00B7 keeps the last 20";
    panel.showFolder = show_folder_label(platform);
    panel.automatic = settings.automatic;
    panel.automaticLabel = "Keep a backup copy after every writing session";
    panel.alsoLabel = "Also back up to a folder I choose";
    panel.alsoFolder = settings.alsoFolder;
    panel.chooseLabel = "Choose\u2026";
    panel.stopLabel = "Stop backing up there";
    panel.backUpNow = "Back up now";
    panel.recentTitle = "Recent backups";
    panel.backups = list_backups(folders);
    if (panel.backups.empty()) panel.empty = "No backups yet.";
    panel.restoreLabel = "Restore\u2026";
    panel.restoreFileLabel = "Restore from a file\u2026";
    return panel;
}

BackupPanel backup_panel(store::Library& library, const std::string& folder, Platform platform) {
    return backup_panel(folder, platform, backup_settings(library));
}

BackupPanel backup_panel_for_platform(const std::string& folder, Platform platform) {
    return backup_panel(folder, platform, BackupSettings{true, std::nullopt});
}

std::optional<LocalBackupContents> local_backup_contents(const std::string& folder) {
    const auto resolved = canonical(folder);
    if (!resolved) return std::nullopt;
    std::vector<std::pair<int64_t, std::string>> dated;
    for (const auto& entry : scan_folder(*resolved))
        if (const auto ms = file_modified_ms(entry.path)) dated.emplace_back(*ms, entry.path);
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    });
    // A file that can't be opened, fails the check or can't be queried is passed over for the next
    // older one. If the newest of three is damaged, the second supplies both the time and the ids.
    for (const auto& [ms, path] : dated) {
        try {
            const auto connection = open_read_only(path);
            check_backup(*connection);
            auto ids = store::collect_rows(*connection, "SELECT id FROM project ORDER BY id", {}, store::text_column);
            return LocalBackupContents{ms, std::move(ids)};
        } catch (const CoreError&) {
        }
    }
    return std::nullopt;
}

std::string default_folder_name(const std::string& folder) {
    // Backslash is used only if the path has one and no slash; a mixed path or one without
    // separators gets "/".
    const bool backslash = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    std::string trimmed = folder;
    while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
    if (folder.empty()) return "/Quenbar Backups";
    // Trailing separators are gone by now, so "C:\Books\" gives "C:\Books\Quenbar Backups" with a
    // single one between. The folder "/" is trimmed to nothing and gives "/Quenbar Backups".
    return trimmed + (backslash ? "\\" : "/") + "Quenbar Backups";
}

}  // namespace quenbar::backup
