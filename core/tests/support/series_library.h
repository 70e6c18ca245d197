/*
 * Opens a fresh library in a temporary folder and inserts rows with plain SQL. Apart from
 * editorial, each insert takes the next tick of one shared counter as its timestamp, so rows get
 * distinct, rising times in the order the test makes them. Inserts hold the library lock, while
 * sql reads the same file through the sqlite3 shell.
 */
#pragma once
// A library on disk with books, chapters, story-bible entries and plot threads written
// straight into its tables, for the series tests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/library.h"
#include "support/temp_dir.h"

namespace quenbar::testing {

struct SeriesLibrary {
    // Declared first so that it is destroyed last, after this object's handle on the library is
    // released.
    TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    int64_t clock = 1;

    void exec(const std::string& sql, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), sql, params);
    }
    std::string book(const std::string& id, const std::string& title) {
        exec("INSERT INTO project (id,title,created_at,updated_at) VALUES (?1,?2,?3,?3)", {id, title, ++clock});
        return id;
    }
    void chapter(const std::string& book_id, const std::string& id, const std::string& title, int64_t words,
                 const std::optional<std::string>& summary = std::nullopt, int64_t act = 1) {
        // The position is the number of chapters the book already has, so its first gets 0 and its
        // third gets 2.
        exec("INSERT INTO chapter (id,project_id,title,position,word_count,summary,act,created_at,updated_at) "
             "VALUES (?1,?2,?3,(SELECT COUNT(*) FROM chapter WHERE project_id=?2),?4,?5,?6,?7,?7)",
             {id, book_id, title, words, summary, act, ++clock});
    }
    void entry(const std::string& book_id, const std::string& type, const std::string& name,
               const std::string& data = "{}") {
        // A braced list is evaluated from left to right, so the increment comes before the later
        // read: with clock at 4, the id is "e5" and both times are 5.
        exec("INSERT INTO story_bible_entry (id,project_id,type,name,data,created_at,updated_at) "
             "VALUES (?1,?2,?3,?4,?5,?6,?6)",
             {"e" + std::to_string(++clock), book_id, type, name, data, clock});
    }
    void thread(const std::string& book_id, const std::string& title, const std::string& status,
                const std::optional<std::string>& opened = std::nullopt,
                const std::optional<std::string>& resolved = std::nullopt) {
        // The tick doubles as the position, so threads sort in the order they were added, with
        // gaps where other rows took one.
        exec("INSERT INTO plot_thread (id,project_id,title,status,opened_at,resolved_at,position,created_at,"
             "updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?7,?7)",
             {"t" + std::to_string(++clock), book_id, title, status, opened, resolved, clock});
    }
    void editorial(const std::string& book_id) {
        exec("INSERT INTO editorial_project (project_id,created_at,updated_at) VALUES (?1,1,1)", {book_id});
    }
    std::string sql(const std::string& query) const { return sqlite3_cli(path, query); }
};

}  // namespace quenbar::testing
