#pragma once
// Client versions: taking in the next version of a manuscript, the version list
// and the comparison of two neighbouring versions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

namespace quenbar::store {
class Library;
class Connection;
}  // namespace quenbar::store

namespace quenbar::import {
class ImportDraft;
}

namespace quenbar::editorial::revisions {

RevisionOutcome import_revision(store::Library& library, const std::string& book_id, const RevisionImport& import,
                                uint32_t expected_revision);
RevisionOutcome import_revision_from_draft(store::Library& library, const std::string& book_id,
                                           const std::string& label, std::shared_ptr<import::ImportDraft> draft,
                                           uint32_t expected_revision);
std::vector<RevisionRow> list_revisions(store::Library& library, const std::string& book_id);
RevisionComparison compare_revisions(store::Library& library, const std::string& book_id, uint32_t ordinal);
ChapterComparison compare_findings(store::Library& library, const std::string& book_id, uint32_t ordinal,
                                   const std::string& chapter_id);

std::vector<nlohmann::json> load_revision_chapters(store::Connection& connection, const std::string& book_id,
                                                   uint32_t ordinal);
std::string chapter_text_at(store::Connection& connection, const std::string& book_id, uint32_t ordinal,
                            const std::string& chapter_id);
ChapterChange delta_line(const nlohmann::json& entry);
// The chunks of a line difference, same and removed lines rebuilding the old text,
// same and added lines the new one.
std::vector<DiffChunk> diff_chunks(const std::string& old_text, const std::string& new_text);

}  // namespace quenbar::editorial::revisions
