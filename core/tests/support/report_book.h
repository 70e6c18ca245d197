#pragma once
// A library on disk holding one book whose chapters a test writes row by row, for the
// AI report requests and their stored results.

#include <memory>
#include <string>

#include "store/connection.h"
#include "store/library.h"
#include "support/temp_dir.h"

namespace quenbar::testing {

class ReportBook {
public:
    explicit ReportBook(const std::string& title = "The Salt Road") {
        library = store::open_library(path());
        sql("INSERT INTO project (id, title, created_at, updated_at) VALUES (?1, ?2, 1, 1)", {book, title});
    }

    std::string path() const { return dir.file("library.sqlite"); }

    void sql(const std::string& statement, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), statement, params);
    }

    // A chapter at `position` whose stored word count is `words`; its text is one paragraph.
    void chapter(const std::string& id, int position, const std::string& title, const std::string& text,
                 int64_t words, const std::string& summary = "") {
        sql("INSERT INTO chapter (id, project_id, title, position, content_html, word_count, summary, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1)",
            {id, book, title, position, text.empty() ? std::string() : "<p>" + text + "</p>", words,
             summary.empty() ? store::Param(std::nullopt) : store::Param(summary)});
    }

    TempDir dir;
    std::string book = "book-1";
    std::shared_ptr<store::Library> library;
};

}  // namespace quenbar::testing
