#pragma once
// Restoring a backup over the library so that a crash at any moment leaves either
// the old library or the restored one, and never loses the old one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <quenbar/records.h>

#include "store/backup/restore_intent.h"
#include "store/connection.h"

namespace quenbar::backup {

// Replaces the library at `library` by a copy of `backup_path`, keeping the old one
// beside it and a "before restore" backup of it in `backups_folder`.
RestoreReport restore_backup(const std::string& library, const std::string& backup_path,
                             const std::string& backups_folder, int64_t now_ms);

// Copies the backup into `target` in journal mode DELETE, validates and flushes it.
void copy_library(store::Connection& backup, const std::string& target);

// The steps of a restore once the validated copy lies beside the library.
struct RestorePlan {
    std::string library;
    RestoreIntent intent;
    std::string partial;
    // (from, to) for the library and each side file that exists.
    std::vector<std::pair<std::string, std::string>> moves;
};
RestorePlan plan_restore(const std::string& library, int64_t now_ms, const std::string& id,
                         std::optional<std::string>& set_aside);
void write_restore_intent(const RestorePlan& plan);
// Moves the old files aside in plan order; the number done, and the failure if any.
size_t set_aside_old(const RestorePlan& plan, std::error_code& failure);
std::error_code put_copy_in_place(const RestorePlan& plan);
// Drops the intent once the restored library is in place.
void finish_restore(const RestorePlan& plan);

}  // namespace quenbar::backup
