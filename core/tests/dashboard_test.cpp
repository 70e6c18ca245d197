/*
 * Checks that a book's deadline is kept in app_setting under a key made from the book id, as a
 * zero-padded day or as the empty text. The library lives in a file, so the sqlite3 command line
 * tool can read each result from outside the connection that wrote it.
 */
#include <gtest/gtest.h>

#include "dashboard.h"
#include "store/queries.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::dashboard {
namespace {

TEST(DeadlineTest, StoredAsACalendarDayOrTheEmptyText) {
    testing::TempDir dir;
    const std::string path = dir.file("library.sqlite");
    auto library = store::open_library(path);
    std::string book;
    {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                        {{"One", "", 0}}, 1000);
    }
    // The cases share one key and run in order, so 2025-02-30 has to blank out the day stored just
    // before it. A lone line break means a row with an empty value; a missing row would print
    // nothing.
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"2025-3-7", "2025-03-07\n"}, {"2024-02-29", "2024-02-29\n"}, {"2025-02-30", "\n"},
        {"next Friday", "\n"},        {"", "\n"},                     {std::nullopt, "\n"},
    };
    for (const auto& [date, stored] : cases) {
        set_deadline(*library, book, date);
        EXPECT_EQ(testing::sqlite3_cli(path, "SELECT value FROM app_setting WHERE key = 'deadline:" + book + "'"),
                  stored)
            << date.value_or("(none)");
    }
    EXPECT_NE(testing::failure([&] { set_deadline(*library, "missing", "2025-3-7"); }), "no failure");
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT COUNT(*) FROM app_setting WHERE key = 'deadline:missing'"), "0\n");
}

}  // namespace
}  // namespace quenbar::dashboard
