/*
 * Builds backup file names and recognizes them again. The kind of a backup is stored nowhere but
 * in its name, so backup_file_name and the pattern behind kind_of_name must change together, or
 * scan_folder no longer finds the files written.
 */
#include "store/backup/names.h"

#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

#include "store/file_handles.h"
#include "shared/patterns.h"
#include "shared/text.h"

namespace quenbar::backup {
namespace {

// Group 1, the only capturing one, holds the kind without its parentheses. Digits are checked for
// their number, not for being a real date.
const patterns::Pattern& name_pattern() {
    static const patterns::Pattern pattern(
        "^Quenbar backup [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}(?: [0-9]+)?"
        "(?: \\((manual|before restore)\\))?\\.sqlite$");
    return pattern;
}

std::string kind_suffix(BackupKind kind) {
    switch (kind) {
        case BackupKind::manual: return " (manual)";
        case BackupKind::beforeRestore: return " (before restore)";
        case BackupKind::automatic: break;
    }
    return "";
}

std::string local_date_time(int64_t now_ms) {
    // Rounds down also before 1970: -1 ms becomes second -1, where plain division would give 0.
    const int64_t seconds = now_ms / 1000 - (now_ms % 1000 < 0 ? 1 : 0);
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time that can't be converted falls back to the start of 1970, so a name always results.
    if (!::localtime_r(&time, &local)) {
        time = 0;
        ::localtime_r(&time, &local);
    }
    char buffer[64];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H-%M-%S", &local) == 0) return "1970-01-01 00-00-00";
    return buffer;
}

bool is_regular(const std::string& folder, const dirent& entry) {
    // Some file systems don't report a type, and only then is the file examined. lstat keeps
    // symbolic links out, just as the reported type does.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_REG;
    struct stat info{};
    const std::string path = (std::filesystem::path(folder) / entry.d_name).string();
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string backup_file_name(int64_t now_ms, uint32_t n, BackupKind kind) {
    std::string name = "Quenbar backup " + local_date_time(now_ms);
    if (n > 1) name += " " + std::to_string(n);
    return name + kind_suffix(kind) + ".sqlite";
}

std::optional<BackupKind> kind_of_name(std::string_view name) {
    if (!text::is_valid_utf8(name)) return std::nullopt;
    const auto match = name_pattern().find(name);
    if (!match) return std::nullopt;
    // An automatic backup has no suffix, so the group is missing.
    const auto group = match->group(1);
    if (!group) return BackupKind::automatic;
    return name.substr(group->start, group->end - group->start) == "manual" ? BackupKind::manual
                                                                            : BackupKind::beforeRestore;
}

std::vector<BackupEntry> scan_folder(const std::string& folder) {
    std::vector<BackupEntry> entries;
    const file_handles::Directory dir(::opendir(folder.c_str()));
    // A folder that can't be opened looks the same to callers as one without backups.
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!is_regular(folder, *entry)) continue;
        if (const auto kind = kind_of_name(entry->d_name))
            entries.push_back({(std::filesystem::path(folder) / entry->d_name).string(), *kind});
    }
    return entries;
}

}  // namespace quenbar::backup
