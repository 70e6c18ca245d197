#pragma once
// Small libraries on disk for the tests of backups, restores and moves.

#include <filesystem>
#include <set>
#include <string>

#include "store/connection.h"
#include "store/library.h"
#include "support/temp_dir.h"

namespace quenbar::testing {

// Adds books, each with one chapter of `words` words.
inline void add_books(store::Library& library, int books, int64_t words = 0) {
    auto lock = library.lock();
    for (int i = 0; i < books; ++i) {
        const std::string id = "book-" + std::to_string(i) + "-" + std::to_string(::random());
        store::execute(lock.connection(), "INSERT INTO project (id, title, created_at, updated_at) VALUES (?1, 'B', 1, 1)",
                       {id});
        store::execute(lock.connection(),
                       "INSERT INTO chapter (id, project_id, title, position, word_count, created_at, updated_at) "
                       "VALUES (?1, ?2, 'C', 0, ?3, 1, 1)",
                       {id + "-c", id, words});
    }
}

// A closed library file holding `books` books.
inline void make_library(const std::string& path, int books, int64_t words = 0) {
    auto library = store::open_library(path);
    add_books(*library, books, words);
}

inline std::string book_count(const std::string& path) { return sqlite3_cli(path, "SELECT COUNT(*) FROM project"); }
inline std::string integrity(const std::string& path) { return sqlite3_cli(path, "PRAGMA integrity_check"); }

// The names in a folder, to account for every file a step leaves behind.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

inline bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace quenbar::testing
