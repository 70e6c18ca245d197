/*
 * Checks that a Cached text is prepared once per connection, reused, and left reset and unbound
 * between uses, even after a failed step or when it runs inside itself. The counts come from
 * SQLite's own list of statements on the connection, so they show what is really held. The closing
 * test works on a file, because its evidence is what SQLite leaves on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "store/connection.h"

namespace quenbar::store {
namespace {

using testing::failure;

// Compared as a whole: Open{.all = 2} leaves busy and bound at 0, so a statement left running or
// bound fails the same check.
struct Open {
    int all = 0;
    int busy = 0;
    int bound = 0;
    bool operator==(const Open&) const = default;
};

// The statements prepared on a connection: how many there are, how many hold a
// step under way and how many still carry a bound value.
Open open_statements(sqlite3* db) {
    Open open;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        ++open.all;
        open.busy += sqlite3_stmt_busy(s) != 0;
        char* sql = sqlite3_expanded_sql(s);
        // The expanded text shows an unbound parameter as NULL. With 2 bound, "n >= ?1" becomes "n
        // >= 2" and is counted; once cleared it becomes "n >= NULL" and is not. This works as long
        // as the statement's own text does not contain NULL.
        open.bound += std::string_view(sql).find("NULL") == std::string_view::npos &&
                      sqlite3_bind_parameter_count(s) > 0;
        sqlite3_free(sql);
    }
    return open;
}

int64_t integer(const Row& row) { return row.integer(0); }

class StatementCacheTest : public ::testing::Test {
protected:
    Connection c{":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
    const Cached insert{"INSERT INTO t VALUES (?1)"};
    const Cached at_least{"SELECT n FROM t WHERE n >= ?1 ORDER BY n"};

    // UNIQUE gives the tests a simple way to make a step fail: insert a number twice.
    void SetUp() override { c.execute_batch("CREATE TABLE t (n INTEGER UNIQUE)"); }
};

TEST_F(StatementCacheTest, EachTextIsPreparedOnceAndWaitsResetAndUnbound) {
    for (int n = 0; n < 3; ++n) execute(c, insert, {n});
    EXPECT_EQ(read_one(c, at_least, {1}, integer), 1);
    // Just the first row is returned, so a query with more matches, like the one for 1 above,
    // would stay busy if it were not reset.
    EXPECT_EQ(read_one(c, at_least, {2}, integer), 2);
    EXPECT_EQ(open_statements(c.handle()), (Open{.all = 2}));

    // A failed step leaves its statement reset and ready like any other.
    EXPECT_NE(failure([&] { execute(c, insert, {1}); }), "no failure");
    EXPECT_EQ(open_statements(c.handle()), (Open{.all = 2}));
    execute(c, insert, {3});
    EXPECT_EQ(*read_one(c, "SELECT COUNT(*) FROM t", {}, integer), 4);
}

TEST_F(StatementCacheTest, TheSameTextMayRunInsideItself) {
    for (int n = 0; n < 3; ++n) execute(c, insert, {n});
    // The inner read uses the same text while the outer one is between rows, so it must not rebind
    // or reset the outer statement. Row 1 looks for 2 and finds it; row 2 looks for 3 and finds
    // nothing.
    const auto rows = collect_rows(c, at_least, {1}, [&](const Row& row) {
        return std::pair(row.integer(0), read_one(c, at_least, {row.integer(0) + 1}, integer));
    });
    EXPECT_EQ(rows, (std::vector<std::pair<int64_t, std::optional<int64_t>>>{{1, 2}, {2, std::nullopt}}));
    // The nested run leaves no extra statement behind: just the insert and one copy of the query
    // remain.
    EXPECT_EQ(open_statements(c.handle()), (Open{.all = 2}));
}

TEST_F(StatementCacheTest, BorrowedTextBindsAsText) {
    const std::string kept = "kept";
    // A default string_view has a null data pointer, which SQLite would bind as NULL if passed on
    // unchanged. It must arrive as empty text, like "".
    for (const std::string_view text : {std::string_view(), std::string_view(""), std::string_view(kept)}) {
        const auto row = read_one(c, Cached{"SELECT ?1 IS NULL, ?1"}, {Param::borrowed(text)},
                                  [](const Row& r) { return std::pair(r.flag(0), r.text(1)); });
        EXPECT_EQ(row, std::pair(false, std::string(text)));
    }
}

TEST(StatementCacheCloseTest, ClosingFinishesTheCachedStatements) {
    testing::TempDir dir;
    const std::string path = dir.file("cached.sqlite");
    {
        Connection c(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        c.execute_batch("PRAGMA journal_mode=WAL; CREATE TABLE t (n INTEGER)");
        execute(c, Cached{"INSERT INTO t VALUES (?1)"}, {1});
        // Shows that the file exists while the connection is open, so its absence later proves
        // something.
        EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
    }
    // SQLite removes the journal only when the last connection really closes, which it
    // cannot do while a statement of it is left unfinished.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT n FROM t"), "1\n");
}

}  // namespace
}  // namespace quenbar::store
