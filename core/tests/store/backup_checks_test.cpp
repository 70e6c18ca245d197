#include "store/backup/checks.h"

#include <gtest/gtest.h>

#include "store/backup/restore.h"
#include "support/library_files.h"
#include "support/temp_dir.h"

namespace quenbar::backup {
namespace {

using namespace quenbar::testing;

std::string refusal_of(const std::string& path) {
    try {
        auto connection = open_read_only(path);
        check_backup(*connection);
        return "accepted";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        return error.message();
    }
}

TEST(BackupCheckTest, DescribesAndValidatesEveryKindOfFile) {
    TempDir dir;
    const std::string one = dir.file("one.sqlite");
    make_library(one, 1, 1);
    const std::string three = dir.file("three.sqlite");
    {
        auto library = store::open_library(three);
        add_books(*library, 2, 6000);
        add_books(*library, 1, 345);
    }
    const std::string text = dir.file("text.sqlite");
    write_file(text, "Chapter one\nIt was a dark night.\n");
    const std::string empty = dir.file("empty.sqlite");
    sqlite3_cli(empty, "VACUUM");
    const std::string newer = dir.file("newer.sqlite");
    std::filesystem::copy_file(one, newer);
    sqlite3_cli(newer, "PRAGMA user_version=11");
    const std::string no_books = dir.file("no-books.sqlite");
    sqlite3_cli(no_books, "CREATE TABLE chapter(word_count); PRAGMA user_version=10;");

    const std::string not_backup = "This file isn't a Quenbar backup.";
    struct Case {
        std::string path;
        std::string contents;
        bool restorable;
        std::string check;
    };
    const Case cases[] = {
        {one, "1 book \u00B7 1 word", true, "accepted"},
        {three, "3 books \u00B7 12,345 words", true, "accepted"},
        {text, "Can't be read", false, not_backup},
        {empty, "Can't be read", false, not_backup},
        {newer, "Made by a newer version of Quenbar", false,
         "This backup was made by a newer version of Quenbar. Update the app to restore it."},
        {no_books, "Can't be read", false, not_backup},
        {dir.file("missing.sqlite"), "Can't be read", false, not_backup},
    };
    for (const auto& c : cases) {
        const auto file = describe_backup(c.path, BackupKind::manual);
        EXPECT_EQ(file.contents, c.contents) << c.path;
        EXPECT_EQ(file.restorable, c.restorable) << c.path;
        EXPECT_EQ(file.kindLabel, "Manual");
        EXPECT_EQ(refusal_of(c.path), c.check) << c.path;
    }
    EXPECT_FALSE(exists(dir.file("missing.sqlite")));

    const auto missing = describe_backup(dir.file("missing.sqlite"), BackupKind::beforeRestore);
    EXPECT_EQ(missing.madeAtMs, 0);
    EXPECT_EQ(missing.sizeBytes, 0u);
    EXPECT_EQ(missing.kindLabel, "Before restore");
    const auto described = describe_backup(one, BackupKind::automatic);
    EXPECT_EQ(described.sizeBytes, std::filesystem::file_size(one));
    EXPECT_GT(described.madeAtMs, 0);
    EXPECT_EQ(described.kindLabel, "Automatic");
}

TEST(BackupCheckTest, CopyMadeByTheCommandLineIsAccepted) {
    TempDir dir;
    const std::string library = dir.file("library.sqlite");
    make_library(library, 2, 10);
    const std::string copy = dir.file("copy.sqlite");
    std::filesystem::copy_file(library, copy);
    const std::string backup = dir.file("Quenbar backup 2025-03-09 14-05-07.sqlite");
    sqlite3_cli(copy, ".backup '" + backup + "'");

    EXPECT_EQ(refusal_of(backup), "accepted");
    EXPECT_TRUE(describe_backup(backup, BackupKind::automatic).restorable);
    const auto report = restore_backup(dir.file("restored/library.sqlite"), backup, dir.file("Backups"), 1);
    EXPECT_EQ(report.books, 2u);
    EXPECT_EQ(integrity(dir.file("restored/library.sqlite")), "ok\n");
}

}  // namespace
}  // namespace quenbar::backup
