/*
 * Checks that client books whose delete_after day has come are removed together with what belongs
 * to them. Books are written straight through SQL, and the purge is then reached in two ways: by
 * opening a library file a second time, and by calling it directly on a library in memory. The
 * first way looks at the rows left behind, the second at the number returned.
 */
#include "editorial/manuscript.h"

#include <gtest/gtest.h>

#include "store/connection.h"
#include "store/ids.h"
#include "store/library.h"
#include "store/settings.h"
#include "support/temp_dir.h"
#include "shared/time_util.h"

namespace quenbar::editorial::manuscript {
namespace {

// Writes one book as a project, one chapter, an editorial row and a stage setting, so that a purge
// has something to remove in each table. The setting is tied to the book only by its key, "stage:"
// plus the id. A null delete_after means the book has no end date.
void add_client_book(store::Connection& c, const std::string& id, const std::optional<std::string>& delete_after) {
    store::execute(c, "INSERT INTO project (id, title, created_at, updated_at) VALUES (?1, 'Client', 1, 1)", {id});
    store::execute(c, "INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) "
                      "VALUES (?1 || '-c', ?1, 'One', 0, 1, 1)", {id});
    store::execute(c, "INSERT INTO editorial_project (project_id, delete_after, created_at, updated_at) "
                      "VALUES (?1, ?2, 1, 1)", {id, delete_after});
    store::set_setting(c, "stage:" + id, "plan");
}

TEST(RetentionPurgeTest, OpeningDeletesProjectsDueTodayOrEarlier) {
    testing::TempDir dir;
    const std::string path = dir.file("library.sqlite");
    const int64_t day = 24 * 3600 * 1000;
    {
        // The deletion under test happens on opening, so this first library must be closed by the
        // end of the block. The lock is declared after the library and is therefore released
        // before it.
        auto library = store::open_library(path);
        auto lock = library->lock();
        auto& c = lock.connection();
        add_client_book(c, "past", time_util::local_date(store::now_ms() - 3 * day));
        add_client_book(c, "today", time_util::local_date(store::now_ms()));
        add_client_book(c, "later", time_util::local_date(store::now_ms() + 3 * day));
        add_client_book(c, "kept", std::nullopt);
    }
    auto library = store::open_library(path);
    auto lock = library->lock();
    auto& c = lock.connection();
    EXPECT_EQ(store::collect_rows(c, "SELECT id FROM project ORDER BY id", {}, store::text_column),
              (std::vector<std::string>{"kept", "later"}));
    EXPECT_EQ(store::collect_rows(c, "SELECT key FROM app_setting ORDER BY key", {}, store::text_column),
              (std::vector<std::string>{"stage:kept", "stage:later"}));
    // One chapter for each of the two books left: chapters go with their project.
    EXPECT_EQ(*store::read_one(c, "SELECT COUNT(*) FROM chapter", {}, [](const store::Row& r) { return r.integer(0); }),
              2);
}

TEST(RetentionPurgeTest, CountsWhatItDeletes) {
    auto library = store::open_library(":memory:");
    {
        auto lock = library->lock();
        add_client_book(lock.connection(), "a", "2000-01-01");
        add_client_book(lock.connection(), "b", "2001-01-01");
    }
    EXPECT_EQ(store::purge_expired_editorial_projects(*library), 2u);
    // The expired books are already gone, so a repeated purge finds nothing and reports zero.
    EXPECT_EQ(store::purge_expired_editorial_projects(*library), 0u);
}

}  // namespace
}  // namespace quenbar::editorial::manuscript
