#include "store/backup/backup_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/time.h>

#include "store/backup/names.h"
#include "store/backup/settings.h"
#include "store/location.h"
#include "store/settings.h"
#include "support/library_files.h"
#include "support/temp_dir.h"

namespace quenbar::backup {
namespace {

using namespace quenbar::testing;
namespace fs = std::filesystem;

constexpr int64_t noon = 1741521907000;  // a March day in 2025

void set_time(const std::string& path, int64_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), times);
}

size_t count_kind(const std::string& folder, BackupKind kind) {
    size_t n = 0;
    for (const auto& entry : scan_folder(folder)) n += entry.kind == kind;
    return n;
}

TEST(BackupNamesTest, NamesCarryNumberAndKindAndScanKeepsOnlyBackups) {
    const std::string automatic = backup_file_name(noon, 1, BackupKind::automatic);
    EXPECT_EQ(kind_of_name(automatic), BackupKind::automatic);
    EXPECT_EQ(kind_of_name(backup_file_name(noon, 2, BackupKind::manual)), BackupKind::manual);
    EXPECT_EQ(kind_of_name(backup_file_name(noon, 10000, BackupKind::beforeRestore)), BackupKind::beforeRestore);
    EXPECT_NE(backup_file_name(noon, 2, BackupKind::manual).find(" 2 (manual).sqlite"), std::string::npos);

    const std::pair<const char*, std::optional<BackupKind>> names[] = {
        {"Quenbar backup 2025-03-09 14-05-07.sqlite", BackupKind::automatic},
        {"Quenbar backup 2025-03-09 14-05-07 12 (before restore).sqlite", BackupKind::beforeRestore},
        {"Quenbar backup 2025-03-09 14:05:07.sqlite", std::nullopt},
        {"Quenbar backup 2025-03-09 14-05-07 (other).sqlite", std::nullopt},
        {"Quenbar backup 2025-03-09 14-05-07.sqlite-wal", std::nullopt},
        {"quenbar backup 2025-03-09 14-05-07.sqlite", std::nullopt},
        {"Quenbar backup 2025-03-09 14-05-07.sqlite\n", std::nullopt},
        {"Quenbar backup 2025-03-09 14-05-07 \xff.sqlite", std::nullopt},
    };
    for (const auto& [name, kind] : names) EXPECT_EQ(kind_of_name(name), kind) << name;

    TempDir dir;
    write_file(dir.file("Quenbar backup 2025-03-09 14-05-07.sqlite"), "x");
    fs::create_directory(dir.file("Quenbar backup 2025-03-09 14-05-08.sqlite"));
    fs::create_symlink(dir.file("Quenbar backup 2025-03-09 14-05-07.sqlite"),
                       dir.file("Quenbar backup 2025-03-09 14-05-09.sqlite"));
    write_file(dir.file("notes.txt"), "x");
    const auto entries = scan_folder(dir.path().string());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, dir.file("Quenbar backup 2025-03-09 14-05-07.sqlite"));
    EXPECT_TRUE(scan_folder(dir.file("missing")).empty());
}

TEST(MakeBackupTest, TwoBackupsInOneSecondGetDistinctNames) {
    TempDir dir;
    auto library = store::open_library(dir.file("library.sqlite"));
    add_books(*library, 2, 5);
    const std::string folder = dir.file("Backups");

    const auto first = make_backup(*library, folder, noon, true);
    const auto second = make_backup(*library, folder, noon + 400, true);
    ASSERT_EQ(first.made.size(), 1u);
    ASSERT_EQ(second.made.size(), 1u);
    EXPECT_TRUE(first.failures.empty());
    EXPECT_NE(first.made[0].path, second.made[0].path);
    for (const auto* outcome : {&first, &second}) {
        const std::string name = fs::path(outcome->made[0].path).filename().string();
        EXPECT_EQ(kind_of_name(name), BackupKind::manual) << name;
        EXPECT_EQ(integrity(outcome->made[0].path), "ok\n");
        EXPECT_EQ(book_count(outcome->made[0].path), "2\n");
        EXPECT_EQ(sqlite3_cli(outcome->made[0].path, "PRAGMA journal_mode"), "delete\n");
        EXPECT_TRUE(outcome->made[0].restorable);
    }
    EXPECT_EQ(fs::path(second.made[0].path).filename().string(),
              backup_file_name(noon, 2, BackupKind::manual));
    EXPECT_EQ(names_in(folder).size(), 2u);  // no partial file, no side files
}

TEST(MakeBackupTest, PruningKeepsTwentyAutomaticAndEveryManualBackup) {
    TempDir dir;
    const std::string folder = dir.file("Backups");
    fs::create_directory(folder);
    const int64_t base = 1577836800;  // 2020
    std::vector<std::string> old;
    for (int i = 0; i < 25; ++i) {
        old.push_back((fs::path(folder) / backup_file_name((base + i * 60) * 1000, 1, BackupKind::automatic)).string());
        write_file(old.back(), "old");
        set_time(old.back(), base + i * 60);
    }
    for (int i = 0; i < 3; ++i) {
        const std::string manual =
            (fs::path(folder) / backup_file_name((base - i * 60) * 1000, 1, BackupKind::manual)).string();
        write_file(manual, "manual");
        set_time(manual, base - 86400);
    }

    auto library = store::open_library(dir.file("library.sqlite"));
    add_books(*library, 1);
    const auto outcome = make_backup(*library, folder, noon, false);
    ASSERT_EQ(outcome.made.size(), 1u);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(count_kind(folder, BackupKind::automatic), 20u);
    EXPECT_EQ(count_kind(folder, BackupKind::manual), 3u);
    EXPECT_TRUE(exists(outcome.made[0].path));
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(exists(old[i])) << i;
    for (int i = 6; i < 25; ++i) EXPECT_TRUE(exists(old[i])) << i;
}

TEST(MakeBackupTest, SecondFolderGetsOneCopyUnlessItIsTheSamePlace) {
    TempDir dir;
    const std::string folder = dir.file("Backups");
    fs::create_directory(folder);
    fs::create_directory_symlink(folder, dir.file("Link"));
    fs::create_directory(dir.file("Elsewhere"));
    auto library = store::open_library(dir.file("library.sqlite"));
    add_books(*library, 1);

    struct Case {
        std::string also;
        size_t made;
        size_t in_folder;
        std::vector<std::string> failures;
    };
    const Case cases[] = {
        {dir.file("Link"), 1, 1, {}},
        {folder, 1, 1, {}},
        {dir.file("Elsewhere"), 2, 1, {}},
        {dir.file("Unplugged"), 1, 1, {"The folder " + dir.file("Unplugged") + " isn't there. Is the drive connected?"}},
    };
    int64_t now = noon;
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directory(folder);
        set_backup_settings(*library, {true, "  " + c.also + " "});
        const auto outcome = make_backup(*library, folder, now += 1000, true);
        EXPECT_EQ(outcome.made.size(), c.made) << c.also;
        EXPECT_EQ(outcome.failures, c.failures) << c.also;
        EXPECT_EQ(scan_folder(folder).size(), c.in_folder) << c.also;
        EXPECT_FALSE(exists(dir.file("Unplugged")));
    }
}

TEST(MakeBackupTest, AutomaticRunsOnlyWhenDue) {
    TempDir dir;
    const std::string folder = dir.file("Backups");
    const std::string path = dir.file("library.sqlite");
    int64_t now = noon;
    {
        auto library = store::open_library(path);
        // No book and no earlier backup: nothing worth keeping yet.
        EXPECT_TRUE(backup_start(*library, folder, now += 1000).skipped);
        add_books(*library, 1);
        const auto made = backup_start(*library, folder, now += 1000);
        EXPECT_FALSE(made.skipped);
        EXPECT_EQ(made.made.size(), 1u);
        EXPECT_TRUE(backup_start(*library, folder, now += 1000).skipped);
        // Settings are no change to the library.
        set_backup_settings(*library, {true, std::nullopt});
        EXPECT_TRUE(backup_start(*library, folder, now += 1000).skipped);
    }
    {
        // Reopened, unchanged since the newest automatic backup: not due.
        set_time(path, 1577836800);
        set_time(path + "-wal", 1577836800);
        auto library = store::open_library(path);
        EXPECT_TRUE(backup_start(*library, folder, now += 1000).skipped);
        {
            auto lock = library->lock();
            store::set_setting(lock.connection(), "backup.auto", "false");
        }
        add_books(*library, 1);
        EXPECT_FALSE(backup_start(*library, folder, now += 1000).skipped);
        {
            auto lock = library->lock();
            store::set_setting(lock.connection(), "backup.auto", "0");
        }
        add_books(*library, 1);
        EXPECT_TRUE(backup_start(*library, folder, now += 1000).skipped);
        const auto manual = backup_now(*library, folder, now += 1000);
        EXPECT_FALSE(manual.skipped);
        EXPECT_EQ(manual.made.size(), 1u);
    }
    EXPECT_EQ(count_kind(folder, BackupKind::automatic), 2u);
    EXPECT_EQ(count_kind(folder, BackupKind::manual), 1u);
}

TEST(BackupSettingsTest, StoredTrimmedAndBlankFolderRemoved) {
    TempDir dir;
    auto library = store::open_library(dir.file("library.sqlite"));
    const auto absent = backup_settings(*library);
    EXPECT_TRUE(absent.automatic);
    EXPECT_FALSE(absent.alsoFolder);

    EXPECT_EQ(set_backup_settings(*library, {false, "\u00A0 /mnt/usb \n"}), (BackupSettings{false, "/mnt/usb"}));
    EXPECT_EQ(set_backup_settings(*library, {true, "   "}), (BackupSettings{true, std::nullopt}));
    auto lock = library->lock();
    EXPECT_EQ(store::get_setting(lock.connection(), "backup.also_folder"), std::nullopt);
    EXPECT_EQ(store::get_setting(lock.connection(), "backup.auto"), "1");
}

TEST(VerifiedCopyTest, BusySourceEndsTheCopyInsteadOfWaitingForever) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    sqlite3_cli(path, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    store::Connection holder(path, SQLITE_OPEN_READWRITE);
    holder.execute_batch("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO t VALUES (2);");
    store::Connection source(path, SQLITE_OPEN_READWRITE);
    try {
        location::write_verified_copy(source, dir.file("copy.sqlite"));
        FAIL() << "a busy source must end the copy";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Storage);
        EXPECT_EQ(error.message(), "The library stayed busy, so the backup couldn't be made. Try again in a moment.");
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"library.sqlite", "library.sqlite-journal"}));
}

}  // namespace
}  // namespace quenbar::backup
