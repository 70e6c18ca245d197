#pragma once
// A throwaway library with one book of named chapters, and the tracker documents of
// that book as stored, for the planning tracker tests.

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

#include "store/connection.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::testing {

struct TrackerLibrary {
    TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    std::string book;
    std::vector<std::string> chapters;

    explicit TrackerLibrary(const std::vector<std::string>& titles = {"Arrival", "The Keeper", "Storm"}) {
        std::vector<store::NewChapter> rows;
        for (const auto& title : titles) rows.push_back({title, "", 0});
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), {.title = "Dune", .manuscript_language = "en"}, rows, 1);
        chapters = store::chapter_ids(lock.connection(), book);
    }
    // Another book of the library, with one chapter.
    std::string other_book() {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(), {.title = "Other", .manuscript_language = "en"},
                                        {{"Elsewhere", "", 0}}, 1);
    }
    // The stored data of the book's tracker document, read by the sqlite3 shell; "" without a row.
    std::string data(const std::string& name) const {
        std::string out = sqlite3_cli(path, "SELECT data FROM story_bible_entry WHERE name='" + name +
                                                "' ORDER BY created_at,id LIMIT 1");
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::string updated_at(const std::string& name) const {
        return sqlite3_cli(path, "SELECT updated_at FROM story_bible_entry WHERE name='" + name + "'");
    }
    void store_document(const std::string& name, const std::string& text, int64_t created = 1) {
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO story_bible_entry(id,project_id,type,name,data,created_at,updated_at) "
                       "VALUES(?1,?2,'world_rule',?3,?4,?5,?5)",
                       {name + std::to_string(created), book, name, text, created});
    }
    void replace_document(const std::string& name, const std::string& text) {
        auto lock = library->lock();
        store::execute(lock.connection(), "UPDATE story_bible_entry SET data=?2 WHERE name=?1", {name, text});
    }
};

}  // namespace quenbar::testing
