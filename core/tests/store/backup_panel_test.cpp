/*
 * Exercises the backup listing, the panel built on top of it, the lookup of the newest readable
 * backup and the naming of a default folder. Real files go into a temporary folder and get fixed
 * times, because the order of the results depends on file time. The same scan feeds the panel, so
 * a missing folder yields an empty list there instead of an error. Settings reach the panel either
 * as an argument or from an open library, and both ways must give the same result.
 */
#include "store/backup/panel.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include "store/backup/names.h"
#include "store/backup/settings.h"
#include "support/library_files.h"
#include "support/temp_dir.h"

namespace quenbar::backup {
namespace {

using namespace quenbar::testing;
namespace fs = std::filesystem;

// Sets access and modification time to a whole second, so an expected madeAtMs is exactly seconds
// times 1000.
void set_time(const std::string& path, int64_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(path.c_str(), times);
}

TEST(BackupListTest, EachFolderOnceNewestFirstThenGreaterPath) {
    TempDir dir;
    const std::string folder = dir.file("Backups");
    fs::create_directory(folder);
    // A second name for the same folder. Listing both must not show its files twice.
    fs::create_directory_symlink(folder, dir.file("Link"));
    const std::string a = folder + "/Quenbar backup 2025-03-09 14-05-07.sqlite";
    const std::string b = folder + "/Quenbar backup 2025-03-09 14-05-07 2.sqlite";
    const std::string c = folder + "/Quenbar backup 2025-03-10 09-00-00 (manual).sqlite";
    make_library(a, 1);
    // A byte copy of a real library, so b is restorable too and differs from a only by its path.
    fs::copy_file(a, b);
    write_file(c, "not a database");
    set_time(a, 1741500000);
    set_time(b, 1741500000);
    set_time(c, 1741600000);

    // The same folder is given three times (directly, through the link, with a trailing slash)
    // plus one that doesn't exist. Three results, not nine, show that folders are compared after
    // resolving and that the absent one is skipped.
    const auto files =
        list_backups({folder, dir.file("Link"), dir.file("Unplugged"), folder + "/"});
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, c);
    EXPECT_EQ(files[0].contents, "Can't be read");
    EXPECT_EQ(files[1].path, a);  // same time: the greater path by bytes first ('.' above ' ')
    EXPECT_EQ(files[2].path, b);
    // The time comes from the file, not its name: the name ends in second 07, while the set time
    // 1741500000 falls on a full minute.
    EXPECT_EQ(files[2].madeAtMs, 1741500000000);
    EXPECT_TRUE(files[2].restorable);
}

TEST(BackupPanelTest, LabelsFolderLineAndEmptyText) {
    TempDir dir;
    // Without settings the panel reports automatic backups on and no second folder. The main
    // folder needn't exist.
    const auto panel = backup_panel_for_platform(dir.file("none"), Platform::windows);
    EXPECT_EQ(panel.title, "Backup and sync");
    EXPECT_EQ(panel.folderLine, dir.file("none") + " \u00B7 after every session \u00B7 keeps the last 20");
    EXPECT_EQ(panel.showFolder, "Show in Explorer");
    EXPECT_TRUE(panel.automatic);
    EXPECT_FALSE(panel.alsoFolder);
    EXPECT_TRUE(panel.backups.empty());
    EXPECT_EQ(panel.empty, "No backups yet.");
    EXPECT_EQ(panel.chooseLabel, "Choose\u2026");
    EXPECT_EQ(panel.restoreFileLabel, "Restore from a file\u2026");

    const std::string also = dir.file("Also");
    fs::create_directory(also);
    make_library(also + "/Quenbar backup 2025-03-09 14-05-07.sqlite", 0);
    // Automatic backups are off and a second folder is set. The one backup there is listed
    // although the main folder is missing, and the empty text is then unset.
    const auto mac = backup_panel(dir.file("none"), Platform::mac, {false, also});
    EXPECT_EQ(mac.showFolder, "Show in Finder");
    EXPECT_EQ(backup_panel(dir.file("none"), Platform::linux_, {false, also}).showFolder, "Show in Files");
    EXPECT_FALSE(mac.automatic);
    EXPECT_EQ(mac.alsoFolder, also);
    EXPECT_EQ(mac.backups.size(), 1u);
    EXPECT_FALSE(mac.empty);

    auto library = store::open_library(dir.file("library.sqlite"));
    backup::set_backup_settings(*library, {false, also});
    // This overload reads the settings stored in the library. Comparing whole panels also covers
    // the list of backups.
    EXPECT_EQ(backup_panel(*library, dir.file("none"), Platform::mac), mac);
}

TEST(LocalBackupContentsTest, NewestReadableBackupAnswers) {
    TempDir dir;
    const std::string folder = dir.file("Backups");
    fs::create_directory(folder);
    const std::string older = folder + "/Quenbar backup 2025-03-08 10-00-00.sqlite";
    const std::string newest = folder + "/Quenbar backup 2025-03-09 10-00-00 (manual).sqlite";
    {
        // The inner scope closes the library before set_time runs, since SQLite may still write to
        // the file on closing and so change its time.
        auto library = store::open_library(older);
        auto lock = library->lock();
        // Inserted in descending order, so the ascending ids expected below can't simply be
        // insertion order.
        for (const char* id : {"b-2", "b-1"})
            store::execute(lock.connection(),
                           "INSERT INTO project (id, title, created_at, updated_at) VALUES (?1, 'T', 1, 1)", {id});
    }
    write_file(newest, "damaged");
    set_time(older, 1741400000);
    set_time(newest, 1741500000);

    const auto contents = local_backup_contents(folder);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->madeAtMs, 1741400000000);
    EXPECT_EQ(contents->projectIds, (std::vector<std::string>{"b-1", "b-2"}));
    EXPECT_FALSE(local_backup_contents(dir.file("missing")));
    // Now just the damaged file is left. The answer is empty, as for a missing folder, and no
    // error is thrown.
    fs::remove(older);
    EXPECT_FALSE(local_backup_contents(folder));
}

TEST(DefaultFolderNameTest, JoinsWithTheFoldersOwnSeparator) {
    // Trailing separators collapse into one. A backslash joins when the path has backslashes
    // alone; a path with both kinds, such as C:\Users/A, gets a slash. The empty path and the root
    // both give /Quenbar Backups.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a/Books", "/home/a/Books/Quenbar Backups"},
        {"/home/a/Books//", "/home/a/Books/Quenbar Backups"},
        {"C:\\Users\\A\\Books\\", "C:\\Users\\A\\Books\\Quenbar Backups"},
        {"C:\\Users/A", "C:\\Users/A/Quenbar Backups"},
        {"", "/Quenbar Backups"},
        {"/", "/Quenbar Backups"},
    };
    for (const auto& [folder, expected] : cases) EXPECT_EQ(default_folder_name(folder), expected) << folder;
}

}  // namespace
}  // namespace quenbar::backup
