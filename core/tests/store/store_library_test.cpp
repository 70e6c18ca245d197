/*
 * Opens libraries in different states, from a missing file to one saved by a newer version, and
 * checks the schema, the files left in the folder and the error a user would read.
 * build_old_library makes a file at an earlier version by running just the first schema steps;
 * open_library is then expected to copy it and bring it up to date. Results are often read back
 * with sqlite3_cli, apart from the connection under test. Further tests cover the change counter
 * shared by handles on one file, a schema step that has to roll back, and what deleting a row does
 * to the rows that point at it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/release.h"
#include "store/library.h"
#include "store/schema.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace quenbar::store {
namespace {

using testing::sqlite3_cli;
using testing::TempDir;

// Runs the first `version` schema steps on a raw file, as an older program left it.
void build_old_library(const std::string& path, int64_t version) {
    // A bare Connection is used because open_library would run the remaining steps as well.
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const auto& [step, batch] : schema_steps())
        if (step <= version) run_schema_step(connection, step, batch);
}

// Gives one line per column of each table, in a fixed order, so two files compare equal only if
// their tables and the order, types, defaults and key flags of their columns agree. Indexes and
// foreign keys aren't part of it.
std::string table_info_of_all(const std::string& db) {
    return sqlite3_cli(db,
                       "SELECT m.name, p.* FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                       "WHERE m.type='table' ORDER BY m.name, p.cid");
}

void insert_book(Connection& connection, const std::string& id) {
    execute(connection, "INSERT INTO project (id, title, created_at, updated_at) VALUES (?1, 'T', 1, 1)", {id});
}

TEST(OpenLibraryTest, CreatesFolderAndCurrentSchema) {
    TempDir dir;
    const std::string path = dir.file("deep/er/library.sqlite");
    // The returned handle is dropped at once, so the library is closed again before the checks
    // read the file.
    open_library(path);

    EXPECT_EQ(sqlite3_cli(path, "PRAGMA user_version"), "10\n");
    EXPECT_EQ(sqlite3_cli(path, "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(sqlite3_cli(path, "PRAGMA foreign_key_check"), "");
    EXPECT_EQ(sqlite3_cli(path, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                                "WHERE type='table' ORDER BY name)"),
              "app_setting canvas_edge canvas_node chapter chapter_thread_link chapter_version cloud_book "
              "editorial_finding editorial_project editorial_revision editorial_run outline_card plot_thread "
              "project search_preset series sprint_run story_bible_entry submission writing_session\n");
    // Indexes that SQLite makes by itself for PRIMARY KEY and UNIQUE have no SQL text; the IS NOT
    // NULL test leaves them out of the list.
    EXPECT_EQ(sqlite3_cli(path, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                                "WHERE type='index' AND sql IS NOT NULL ORDER BY name)"),
              "canvas_edge_by_project canvas_node_by_project chapter_by_project chapter_thread_link_by_thread "
              "chapter_version_by_chapter cloud_book_by_account editorial_finding_by_status "
              "editorial_project_by_delete_after outline_card_by_project plot_thread_by_project "
              "search_preset_by_project sprint_run_by_start story_bible_entry_by_project submission_by_query_date "
              "submission_by_status writing_session_by_date\n");
}

TEST(OpenLibraryTest, OlderFileIsCopiedThenUpgraded) {
    TempDir dir;
    const std::string fresh = dir.file("fresh.sqlite");
    open_library(fresh);

    // The oldest version, one in between and the last before the current 10.
    for (int64_t version : {1, 6, 9}) {
        TempDir old_dir;
        const std::string path = old_dir.file("library.sqlite");
        build_old_library(path, version);
        open_library(path);

        std::vector<std::string> copies;
        // The number at the end of the copy's name isn't known here, so the copy is found by the
        // start of its name.
        for (const auto& entry : std::filesystem::directory_iterator(old_dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("library.before-v10-", 0) == 0) copies.push_back(entry.path().string());
        }
        ASSERT_EQ(copies.size(), 1u) << "version " << version;
        EXPECT_TRUE(copies[0].ends_with(".sqlite"));
        EXPECT_EQ(sqlite3_cli(copies[0], "PRAGMA user_version"), std::to_string(version) + "\n");
        EXPECT_EQ(sqlite3_cli(copies[0], "PRAGMA integrity_check"), "ok\n");
        // The library itself is in WAL mode, but the copy must not be: it has to be complete as a
        // single file, with no -wal file beside it.
        EXPECT_EQ(sqlite3_cli(copies[0], "PRAGMA journal_mode"), "delete\n");
        EXPECT_EQ(sqlite3_cli(path, "PRAGMA user_version"), "10\n");
        // Upgrading must end with the same columns, in the same order, as creating a library from
        // nothing.
        EXPECT_EQ(table_info_of_all(path), table_info_of_all(fresh)) << "version " << version;
    }
}

TEST(OpenLibraryTest, CurrentFileGetsNoCopy) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    // Neither this call, which creates the file, nor the next, which finds it at version 10, may
    // leave a copy.
    open_library(path);
    open_library(path);
    int files = 0;
    // Each name that contains the marker adds 1, since the comparison with npos is true for it,
    // and other names add 0.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.path().filename().string().find(".before-v") != std::string::npos;
    EXPECT_EQ(files, 0);
}

TEST(UpgradeCopyTest, TakenNamesAreSkippedAndFiveRefuse) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    build_old_library(path, 6);
    Connection connection(path, SQLITE_OPEN_READWRITE);

    // The first attempt leaves its number out of the name and later ones append it, as the -3 in
    // the next check shows.
    EXPECT_EQ(upgrade_copy_path(path, 77, 1), dir.file("library.before-v10-77.sqlite"));
    // A leading dot doesn't start an extension, so the whole of .hidden is kept as the stem.
    EXPECT_EQ(upgrade_copy_path(dir.file(".hidden"), 5, 3), dir.file(".hidden.before-v10-5-3.sqlite"));

    // With the first name taken, the copy has to land on library.before-v10-77-2.sqlite.
    testing::write_file(upgrade_copy_path(path, 77, 1), "taken");
    make_upgrade_copy(connection, path, 77);
    EXPECT_EQ(sqlite3_cli(upgrade_copy_path(path, 77, 2), "PRAGMA user_version"), "6\n");

    // Takes the names from 88 to 88-5. The name for a sixth attempt is still free, so the refusal
    // shows that the search ends at five.
    for (int attempt = 1; attempt <= 5; ++attempt) testing::write_file(upgrade_copy_path(path, 88, attempt), "taken");
    try {
        make_upgrade_copy(connection, path, 88);
        FAIL() << "five taken names must refuse";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Storage);
        EXPECT_EQ(error.message(),
                  "Before Quenbar updates your library for this version, it makes a copy of it. The copy couldn't "
                  "be made, so your library hasn't been changed. Quenbar couldn't make a backup of your library "
                  "before upgrading it (The backup names are already taken.), so it left your library as it was.");
    }
    EXPECT_EQ(schema_version(connection), 6);
}

TEST(OpenLibraryTest, NewerFileIsRefusedUntouched) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    // 11 is one above the current version, the smallest number that counts as newer.
    sqlite3_cli(path, "CREATE TABLE t(x); PRAGMA user_version=11;");
    // The bytes are kept because even switching the file to WAL mode would rewrite its header. The
    // version therefore has to be checked before that switch.
    const std::string before = testing::read_file(path);
    try {
        open_library(path);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Storage);
        EXPECT_EQ(error.message(), "This library was saved by a newer version of Quenbar. Update the app to open it.");
    }
    // Compared inside EXPECT_TRUE so that a failure doesn't print two binary files.
    EXPECT_TRUE(testing::read_file(path) == before) << "the refused file changed";
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

TEST(OpenLibraryTest, TextFileIsNotADatabase) {
    TempDir dir;
    const std::string path = dir.file("notes.sqlite");
    // SQLite knows a database by its header but reads it on first use, not on opening. The error
    // therefore comes from a later step, and open_library still has to report it.
    testing::write_file(path, std::string(4096, 'x'));
    try {
        open_library(path);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Storage);
        EXPECT_EQ(error.message(), "The library couldn't be read or saved (file is not a database).");
    }
}

TEST(OpenLibraryTest, UnreadableRestoreIntentFailsBeforeTheDatabaseIsCreated) {
    TempDir dir;
    const std::string path = dir.file("Books/library.sqlite");
    std::filesystem::create_directories(dir.file("Books"));
    // The intent has to be read before SQLite gets to open the path; otherwise a refused call
    // would leave a new, empty library behind, which the last check looks for.
    testing::write_file(path + ".restore-intent", "[1,\"../elsewhere\"]");
    try {
        open_library(path);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(error.message(), "This file isn't a Quenbar backup.");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(OpenLibraryTest, FullDatabaseGivesDiskFull) {
    auto library = open_library(":memory:");
    auto lock = library->lock();
    auto& connection = lock.connection();
    // Capping the file at its present number of pages leaves it no room to grow. A value of one
    // megabyte then fails with SQLite's "full" error, without the test having to fill a disk.
    const auto pages = *read_one(connection, "PRAGMA page_count", {}, [](const Row& row) { return row.integer(0); });
    connection.execute_batch("PRAGMA max_page_count=" + std::to_string(pages));
    try {
        set_setting(connection, "big", std::string(1 << 20, 'x'));
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::DiskFull);
        EXPECT_EQ(error.message(), "There isn't enough free space on this disk. Free up some space, then try again.");
    }
}

TEST(OpenLibraryTest, MemoryLibraryHasCurrentSchemaAndOwnCounter) {
    auto a = open_library(":memory:");
    auto b = open_library(":memory:");
    // Both were opened under the same name, yet each is a database of its own, so a counter looked
    // up by name alone would be wrong here.
    EXPECT_NE(a->change_counter, b->change_counter);
    auto lock = a->lock();
    EXPECT_EQ(schema_version(lock.connection()), 10);
    EXPECT_FALSE(a->modified_at_open_ms.has_value());
    EXPECT_TRUE(a->backup_pending);
}

// Read as a URI, these names would open "x.sqlite", a database in memory, or a
// file the lock and side-file code never look at.
TEST(OpenLibraryTest, ANameStartingWithFileIsAPlainFileInTheCurrentFolder) {
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    // The names are relative, and the current folder belongs to the whole process, so it is
    // switched for the loop and put back afterwards.
    std::filesystem::current_path(dir.path());
    for (const std::string name : {"file:x.sqlite", "file:y.sqlite?mode=memory", "file:z.sqlite?mode=ro"}) {
        auto lock = release::acquire_instance_lock(name, 0);
        auto library = open_library(name);
        insert_book(library->lock().connection(), "a");
        // SQLite itself must report the literal name, with the question mark and what follows it,
        // as part of the path.
        EXPECT_EQ(sqlite3_db_filename(library->lock().connection().handle(), "main"), dir.file(name)) << name;
        for (const char* suffix : {"", "-wal", "-shm", ".lock"})
            EXPECT_TRUE(std::filesystem::exists(dir.file(name + suffix))) << name << suffix;
    }
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.sqlite")));
    // Read as a URI, mode=ro would have made the insert fail. The full path given here doesn't
    // begin with "file:", so it is taken literally too.
    EXPECT_EQ(sqlite3_cli(dir.file("file:z.sqlite?mode=ro"), "SELECT id FROM project"), "a\n");
}

TEST(ChangeCounterTest, SharedPerFileAndBlindToSettings) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    {
        auto first = open_library(path);
        auto second = open_library(path);
        // Compares the pointers: both handles must hold the same counter object, not two counters
        // with equal values.
        ASSERT_EQ(first->change_counter, second->change_counter);
        {
            auto lock = first->lock();
            insert_book(lock.connection(), "a");
            set_setting(lock.connection(), "ui.theme", "dark");
        }
        {
            auto lock = second->lock();
            insert_book(lock.connection(), "b");
            execute(lock.connection(), "UPDATE project SET title = 'U'");
            set_setting(lock.connection(), "ui.theme", "light");
            delete_setting(lock.connection(), "ui.theme");
        }
        // Inserting a and b counts 1 each, and the update touches both rows and counts 2, which
        // makes 4. The settings written and deleted on the same connections add nothing.
        EXPECT_EQ(first->change_counter->load(), 4u);
        // The first handle created the file, so there was no earlier modification time to read;
        // the second found the file in place.
        EXPECT_FALSE(first->modified_at_open_ms.has_value());
        EXPECT_GT(second->modified_at_open_ms.value_or(0), 0);
    }
    // Both earlier handles are gone by now, so the counter starts again at zero instead of
    // carrying on from 4.
    auto reopened = open_library(path);
    EXPECT_EQ(reopened->change_counter->load(), 0u);
}

TEST(SchemaStepTest, DanglingReferenceRollsBack) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    build_old_library(path, 10);
    Connection connection(path, SQLITE_OPEN_READWRITE);
    try {
        // No project has the id 'gone'. The expected message names the child and the parent table,
        // so it comes from the step's own check and not from SQLite's plain constraint error.
        run_schema_step(connection, 11,
                        "INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) "
                        "VALUES ('c', 'gone', 'T', 0, 1, 1)");
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.message(),
                  "Upgrading your library to version 11 would have left rows in chapter pointing at rows in project "
                  "that aren't there, so Quenbar left your library as it was.");
    }
    // Neither the version number nor the row may stay, and no transaction may be left open on the
    // connection.
    EXPECT_EQ(schema_version(connection), 10);
    EXPECT_EQ(sqlite3_cli(path, "SELECT COUNT(*) FROM chapter"), "0\n");
    EXPECT_FALSE(connection.in_transaction());
}

TEST(SchemaTest, DeleteActionsFollowTheFormat) {
    auto library = open_library(":memory:");
    auto lock = library->lock();
    auto& c = lock.connection();
    // One row per table, tied together by their ids: project p belongs to series s, chapter c to
    // p, and link l joins c to thread t. Each delete below then has rows to act on.
    c.execute_batch(R"sql(
        INSERT INTO series VALUES ('s', 'S', NULL, NULL, 1, 1);
        INSERT INTO project (id, title, created_at, updated_at, series_id) VALUES ('p', 'P', 1, 1, 's');
        INSERT INTO chapter (id, project_id, title, position, created_at, updated_at) VALUES ('c', 'p', 'C', 0, 1, 1);
        INSERT INTO chapter_version VALUES ('v', 'c', '', 0, 1);
        INSERT INTO plot_thread (id, project_id, title, created_at, updated_at) VALUES ('t', 'p', 'T', 1, 1);
        INSERT INTO chapter_thread_link VALUES ('l', 'c', 't', NULL, 1);
        INSERT INTO outline_card (id, project_id, title, position, chapter_id) VALUES ('o', 'p', 'O', 0, 'c');
        INSERT INTO writing_session VALUES ('w', 'p', 5, 0, '2026-01-01', 1);
        INSERT INTO editorial_project (project_id, created_at, updated_at) VALUES ('p', 1, 1);
        INSERT INTO editorial_finding (id, project_id, key, revision, last_seen_revision, title, description,
            category, severity, evidence, created_at, updated_at) VALUES ('f', 'p', 'k', 1, 1, '', '', '', '', '', 1, 1);
    )sql");
    // The pair of c and t is already linked, so a second link is refused even under a new id.
    EXPECT_THROW(c.execute_batch("INSERT INTO chapter_thread_link VALUES ('l2', 'c', 't', NULL, 1)"), CoreError);

    auto count = [&](const char* table) {
        return *read_one(c, std::string("SELECT COUNT(*) FROM ") + table, {}, [](const Row& r) { return r.integer(0); });
    };
    // Versions and thread links go with their chapter; the outline card stays and just loses its
    // reference.
    c.execute_batch("DELETE FROM chapter WHERE id = 'c'");
    EXPECT_EQ(count("chapter_version"), 0);
    EXPECT_EQ(count("chapter_thread_link"), 0);
    // read_one gives an optional row holding an optional text. The star unwraps the row, so
    // nullopt here means a card that is still there with a NULL chapter_id.
    EXPECT_EQ(*read_one(c, "SELECT chapter_id FROM outline_card", {}, [](const Row& r) { return r.optional_text(0); }),
              std::nullopt);

    c.execute_batch("DELETE FROM series");
    EXPECT_EQ(*read_one(c, "SELECT series_id FROM project", {}, [](const Row& r) { return r.optional_text(0); }),
              std::nullopt);
    c.execute_batch("DELETE FROM project");
    for (const char* table : {"plot_thread", "outline_card", "editorial_project", "editorial_finding"})
        EXPECT_EQ(count(table), 0) << table;
    // The session outlives its project, unlike the rows checked above.
    EXPECT_EQ(count("writing_session"), 1);
}

}  // namespace
}  // namespace quenbar::store
