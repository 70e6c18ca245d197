/*
 * Covers where a library may live and how a verified copy of it is written. Candidate folders are
 * gathered from the environment and Dropbox's info file, and a path is then matched against them
 * and against known folder layouts. Opening a library uses the same judgement and refuses a synced
 * folder before touching the disk. The copy goes through a partial file and never replaces an
 * existing name. Several tests change the environment or the current folder, which the whole
 * process shares, so they put those values back.
 */
#include "store/location.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store/core_error.h"
#include "store/connection.h"
#include "store/library.h"
#include "support/temp_dir.h"

namespace quenbar::location {
namespace {

using testing::TempDir;

TEST(SyncedFolderTest, RecognisesEachService) {
    SyncedFolderCandidates candidates;
    candidates.home_folder = "/Users/a";
    candidates.onedrive_folders = {"c:/users/a/onedrive/", "/home/a/OneDrive"};
    candidates.dropbox_folders = {"/home/a/Dropbox/"};

    // Matches cover whole folder names, so OneDriveX isn't OneDrive. For drive paths, case and the
    // kind of slash don't count: c:/users/a/onedrive/ matches C:\Users\A\OneDrive\Book. Under
    // CloudStorage the start of the next folder's name decides, and an unknown one gives nothing.
    // Google's drive needs My Drive or Shared drives at the root of the drive.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/Users/a/Library/Mobile Documents/com~apple~CloudDocs/Books/library.sqlite", "iCloud Drive"},
        {"/Users/a/Library/Mobile Documents", "iCloud Drive"},
        {"/Users/a/Library/Mobile DocumentsX/library.sqlite", std::nullopt},
        {"/Users/a/Library/CloudStorage/GoogleDrive-someone/My Drive/x.sqlite", "Google Drive"},
        {"/Users/a/Library/CloudStorage/Box-Box/x.sqlite", "Box"},
        {"/Users/a/Library/CloudStorage/Other/x.sqlite", std::nullopt},
        {"/Users/a/Library/CloudStorage", std::nullopt},
        {"C:\\Users\\A\\OneDrive\\Book\\lib.sqlite", "OneDrive"},
        {"/home/a/OneDrive/lib.sqlite", "OneDrive"},
        {"/home/a/OneDriveX/lib.sqlite", std::nullopt},
        {"/home/a/Dropbox/lib.sqlite", "Dropbox"},
        {"G:\\My Drive\\lib.sqlite", "Google Drive"},
        {"G:\\Shared drives\\Team\\lib.sqlite", "Google Drive"},
        {"G://My Drive/lib.sqlite", "Google Drive"},
        {"G:lib.sqlite", std::nullopt},
        {"/srv/books/lib.sqlite", std::nullopt},
    };
    for (const auto& [path, service] : cases) EXPECT_EQ(synced_folder_kind(path, candidates), service) << path;
}

TEST(SyncedFolderTest, RelativePathIsJudgedInTheCurrentFolder) {
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    SyncedFolderCandidates candidates;
    // Canonical because the temporary folder may itself be reached through a link, while the
    // current folder comes back resolved.
    candidates.dropbox_folders = {std::filesystem::canonical(dir.path()).string()};
    EXPECT_EQ(synced_folder_kind("library.sqlite", candidates), "Dropbox");
    std::filesystem::current_path(previous);
}

// Points HOME and the sync variables at a test home for one test.
class TestHome {
public:
    // The old HOME is read in the initializer list, before the body replaces it. getenv may return
    // null, which a string can't be built from.
    TestHome() : saved_home_(std::getenv("HOME") ? std::getenv("HOME") : "") {
        setenv("HOME", dir_.path().c_str(), 1);
        for (const char* name : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial", "APPDATA", "LOCALAPPDATA"})
            unsetenv(name);
    }
    ~TestHome() { setenv("HOME", saved_home_.c_str(), 1); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string saved_home_;
};

TEST(CandidateFoldersTest, ReadsEnvironmentAndDropboxInfo) {
    TestHome home;
    std::filesystem::create_directory(home.dir().file(".dropbox"));
    // The file starts with a UTF-8 byte order mark, which the reader must skip. Paths are
    // collected from objects and from objects inside a list, in file order.
    testing::write_file(home.dir().file(".dropbox/info.json"),
                        "\xEF\xBB\xBF{\"personal\": {\"path\": \"/d/one\", \"host\": 1},"
                        " \"business\": {\"path\": \"/d/two\"}, \"list\": [{\"path\": \"/d/three\"}]}");
    // A variable of spaces alone counts as unset, so just the second one appears in the result.
    setenv("OneDrive", "   ", 1);
    setenv("OneDriveCommercial", "/d/OneDrive - Co", 1);

    const auto candidates = candidate_folders();
    EXPECT_EQ(candidates.onedrive_folders, std::vector<std::string>{"/d/OneDrive - Co"});
    EXPECT_EQ(candidates.dropbox_folders, (std::vector<std::string>{"/d/one", "/d/two", "/d/three"}));
    EXPECT_EQ(candidates.home_folder, home.dir().path().string());
    unsetenv("OneDrive");
    unsetenv("OneDriveCommercial");
}

TEST(CandidateFoldersTest, OpenInsideASyncedFolderIsRefusedBeforeAnythingIsWritten) {
    TestHome home;
    const std::string synced = home.dir().file("Dropbox");
    std::filesystem::create_directory(home.dir().file(".dropbox"));
    // Declares a Dropbox folder that doesn't exist yet, so anything created under it would show
    // below.
    testing::write_file(home.dir().file(".dropbox/info.json"), "{\"personal\": {\"path\": \"" + synced + "\"}}");

    const std::string path = synced + "/Books/library.sqlite";
    try {
        store::open_library(path);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::SyncedFolder);
        EXPECT_EQ(error.message(),
                  "Dropbox keeps this folder in sync, and syncing can damage a library while it's open. Keep the "
                  "library in a folder that isn't synced; you can still back up to Dropbox.");
    }
    // Neither the library's parent folders nor the file were made, so the check runs before any
    // creation.
    EXPECT_FALSE(std::filesystem::exists(synced));
    // Gives the same verdict without opening anything; a path outside synced folders has no
    // service.
    EXPECT_EQ(library_location(path), "Dropbox");
    EXPECT_EQ(library_location(home.dir().file("elsewhere/library.sqlite")), std::nullopt);
}

TEST(VerifiedCopyTest, WritesOnceAndRefusesTakenNamesAndOpenTransactions) {
    TempDir dir;
    auto library = store::open_library(dir.file("library.sqlite"));
    auto lock = library->lock();
    auto& connection = lock.connection();
    store::execute(connection, "INSERT INTO app_setting VALUES ('k', 'v')");

    const std::string target = dir.file("copy.sqlite");
    EXPECT_TRUE(write_verified_copy(connection, target));
    // Journal mode delete means the copy stands alone, with no WAL file needed beside it.
    EXPECT_EQ(testing::sqlite3_cli(target, "SELECT value FROM app_setting; PRAGMA journal_mode;"), "v\ndelete\n");
    EXPECT_FALSE(std::filesystem::exists(partial_path(target)));
    // A taken name is an ordinary outcome, reported as false and not thrown, so a caller can try
    // another name.
    EXPECT_FALSE(write_verified_copy(connection, target));

    const std::string blocked = dir.file("blocked.sqlite");
    // The partial name can be taken as well. The leftover may belong to another copy, so it is
    // neither overwritten nor removed.
    testing::write_file(partial_path(blocked), "leftover");
    EXPECT_FALSE(write_verified_copy(connection, blocked));
    EXPECT_EQ(testing::read_file(partial_path(blocked)), "leftover");

    // A copy inside an open transaction is refused by an exception, even a deferred one that has
    // read or written nothing yet. The check comes before the partial file is created.
    store::Transaction transaction(connection, store::Transaction::Kind::Deferred);
    try {
        write_verified_copy(connection, dir.file("inside.sqlite"));
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.message(), "Finish the current library transaction before backing up.");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("inside.sqlite.partial")));
}

}  // namespace
}  // namespace quenbar::location
