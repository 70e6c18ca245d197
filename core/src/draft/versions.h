#pragma once
// Chapter versions: copies of a chapter's text kept while saving and on request,
// at most 50 a chapter.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::store {

inline constexpr int64_t MAX_VERSIONS_PER_CHAPTER = 50;

// Copies the chapter's stored text unless it equals the newest version's; returns the new id.
std::optional<std::string> snapshot_chapter_version(Connection& connection, const std::string& chapter_id, int64_t now);
std::vector<VersionSummary> list_chapter_versions(Connection& connection, const std::string& chapter_id);

void history_create_version(Library& library, const std::string& chapter_id);
std::optional<VersionSummary> history_save_and_list(Library& library, const std::string& chapter_id);
std::vector<VersionSummary> history_chapter_versions(Library& library, const std::string& chapter_id);
Document history_version_document(Library& library, const std::string& version_id);
RestoreOutcome history_restore(Library& library, const std::string& chapter_id, const std::string& version_id);

}  // namespace quenbar::store
