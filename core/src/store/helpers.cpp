#include "store/helpers.h"

namespace quenbar::store {

std::optional<std::string> chapter_matrix_fields(Connection& connection, const std::string& chapter_id) {
    // Two layers of optional meet here: the outer one is empty when no chapter has this id, the
    // inner one when the column is NULL. Callers get the same nullopt for both.
    auto fields = read_one(connection, "SELECT matrix_fields FROM chapter WHERE id=?1", {chapter_id},
                           [](const Row& row) { return row.optional_text(0); });
    return fields ? *fields : std::nullopt;
}

std::string set_journal_mode_delete(Connection& connection) {
    return *read_one(connection, "PRAGMA journal_mode=DELETE", {}, text_column);
}

std::string quick_check(Connection& connection) {
    return *read_one(connection, "PRAGMA quick_check", {}, text_column);
}

std::optional<std::string> bible_entry_id(Connection& connection, const std::string& book_id, const std::string& type,
                                          const std::string& name) {
    return read_one(connection,
                    "SELECT id FROM story_bible_entry WHERE project_id=?1 AND type=?2 AND name=?3 COLLATE NOCASE",
                    {book_id, type, name}, text_column);
}

bool bible_entry_exists(Connection& connection, const std::string& book_id, const std::string& type,
                        const std::string& name) {
    return *read_one(connection,
                     "SELECT EXISTS(SELECT 1 FROM story_bible_entry WHERE project_id=?1 AND type=?2 AND name=?3 "
                     "COLLATE NOCASE)",
                     {book_id, type, name}, [](const Row& row) { return row.flag(0); });
}

uint32_t count_projects(Connection& connection) {
    return *read_one(connection, "SELECT COUNT(*) FROM project", {}, [](const Row& row) { return row.u32(0); });
}

}  // namespace quenbar::store
