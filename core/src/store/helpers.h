#pragma once
// One-statement reads that several features share.

#include <cstdint>
#include <optional>
#include <string>

#include "store/connection.h"

namespace quenbar::store {

// The chapter's matrix fields JSON; none for NULL or no such chapter.
std::optional<std::string> chapter_matrix_fields(Connection& connection, const std::string& chapter_id);
// Switches a database out of write-ahead logging; returns the journal mode now in force.
std::string set_journal_mode_delete(Connection& connection);
// "ok" for a sound file, else the first problem found.
std::string quick_check(Connection& connection);
// The id of a book's story-bible entry of this type whose name matches without regard to case.
std::optional<std::string> bible_entry_id(Connection& connection, const std::string& book_id, const std::string& type,
                                          const std::string& name);
bool bible_entry_exists(Connection& connection, const std::string& book_id, const std::string& type,
                        const std::string& name);
uint32_t count_projects(Connection& connection);

}  // namespace quenbar::store
