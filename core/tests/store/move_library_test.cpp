/*
 * Moves small libraries between two folders of a temporary directory and checks what each folder
 * holds afterwards, both for moves that succeed and for moves that are refused. The fsync defined
 * here stands in front of the C library's; while flush_log.recording is set, it notes which file
 * is being flushed and whether the old and new names exist at that moment. Paths builds the
 * starting library, and failure_of turns a thrown CoreError into a value that can be compared.
 * commit_move, the renaming step, is also driven directly with a hand-written copy.
 */
#include "store/move_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "support/library_files.h"
#include "support/temp_dir.h"

namespace {

// What was on disk when a file was forced to storage.
struct Flush {
    // The name behind the descriptor at the time of the flush; empty if it couldn't be read.
    std::string path;
    bool from_there;
    bool to_there;
};

// from and to must be set before recording starts, because each recorded flush looks both of them
// up on disk.
struct FlushLog {
    bool recording = false;
    std::string from, to;
    std::vector<Flush> flushes;
};

FlushLog flush_log;

}  // namespace

// Every fsync of this test program passes through here on its way to the C
// library, so a test can see what reached the disk and when.
extern "C" int fsync(int fd) {
    // RTLD_NEXT finds the next fsync in load order after this one, so the call below doesn't come
    // back here. The lookup is done once.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (flush_log.recording) {
        // With an error code, a failed lookup gives an empty path or false instead of an
        // exception, which must not leave a C function.
        std::error_code ignored;
        const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
        flush_log.flushes.push_back({path.string(), std::filesystem::exists(flush_log.from, ignored),
                                     std::filesystem::exists(flush_log.to, ignored)});
    }
    return real(fd);
}

namespace quenbar::location {
namespace {

using namespace quenbar::testing;
namespace fs = std::filesystem;

// Returns the CoreError that call throws. If it throws nothing, the result is an Io error reading
// "no failure", so the comparison in the test fails and shows why. Other exception types pass
// through.
CoreError failure_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const CoreError& error) {
        return error;
    }
    return CoreError::io("no failure");
}

// Members are initialised in order of declaration, so dir has to stay first: the paths and the
// message are built from it. Folder b isn't created here, which lets a test see whether a refused
// move made it.
struct Paths {
    TempDir dir;
    std::string from = dir.file("a/library.sqlite");
    std::string to = dir.file("b/library.sqlite");
    std::string move_text = "Quenbar couldn't move your library to " + dir.file("b") +
                            ", so it's still using it in " + dir.file("a") + ". ";
    Paths() { make_library(from, 2); }
};

TEST(MoveLibraryTest, CopyTakesThePathAndTheOldFileIsRetired) {
    Paths p;
    p.to = p.dir.file("b/c/d/library.sqlite");
    move_library(p.from, p.to);
    EXPECT_EQ(book_count(p.to), "2\n");
    EXPECT_EQ(integrity(p.to), "ok\n");
    // Comparing the full set of names also catches a leftover, such as a partial copy.
    EXPECT_EQ(names_in(p.dir.file("b/c/d")), (std::set<std::string>{"library.sqlite"}));
    EXPECT_EQ(names_in(p.dir.file("a")), (std::set<std::string>{"library.sqlite.moved"}));
    auto reopened = store::open_library(p.to);
}

// A crash after the old name is gone must find the new library whole on disk.
TEST(MoveLibraryTest, CopyAndItsFolderReachTheDiskBeforeTheOldFileIsRetired) {
    Paths p;
    fs::create_directories(p.dir.file("b"));
    flush_log = {true, p.from, p.to, {}};
    move_library(p.from, p.to);
    flush_log.recording = false;

    // /proc gives resolved names, so the folder is resolved as well; behind a symbolic link the
    // two would never match.
    const std::string folder = fs::canonical(p.dir.file("b")).string();
    bool copy_flushed = false, folder_flushed = false;
    // The log is in call order. The copy counts as flushed if it was synced as
    // library.sqlite.partial, in a folder inside b, before the new name existed. The folder's
    // flush must see both names, and it takes over the value of copy_flushed, so a folder flush
    // that came before the copy's doesn't pass.
    for (const auto& flush : flush_log.flushes) {
        const fs::path path(flush.path);
        if (path.filename() == "library.sqlite.partial" && path.parent_path().parent_path() == folder &&
            !flush.to_there)
            copy_flushed = true;
        if (flush.path == folder && flush.to_there && flush.from_there) folder_flushed = copy_flushed;
    }
    EXPECT_TRUE(copy_flushed);
    EXPECT_TRUE(folder_flushed);
    EXPECT_EQ(book_count(p.to), "2\n");
}

TEST(MoveLibraryTest, RefusalsNameTheReasonAndLeaveTheLibrary) {
    Paths p;
    const std::string taken = "There's already a file at ";
    const std::string left = ", so Quenbar left your library where it is.";
    struct Case {
        std::string occupy;  // made before the move; empty for none
        std::string from;
        CoreError expected;
    };
    // The last two rows put nothing in the way. Neither source exists, yet the one ending in
    // .PARTIAL gets the partial copy message and not "no library": the suffix is matched without
    // regard to case, and before the source is looked for.
    const Case cases[] = {
        {p.to + "-wal", p.from, CoreError::io(p.move_text + taken + p.to + "-wal" + left)},
        {p.to + "-journal", p.from, CoreError::io(p.move_text + taken + p.to + "-journal" + left)},
        {p.from + ".moved", p.from, CoreError::io(p.move_text + taken + p.from + ".moved" + left)},
        {p.from + ".moved-wal", p.from, CoreError::io(p.move_text + taken + p.from + ".moved-wal" + left)},
        {p.to, p.from, CoreError::io(p.move_text + taken + p.to + left)},
        {"", p.dir.file("a/gone.sqlite"),
         CoreError::not_found("There's no library at " + p.dir.file("a/gone.sqlite") + " to move to " + p.to + ".")},
        {"", p.dir.file("a/library.sqlite.PARTIAL"),
         CoreError::io(p.move_text + "Choose the original library file to move. A partial copy cannot be moved.")},
    };
    for (const auto& c : cases) {
        fs::remove_all(p.dir.file("b"));
        fs::create_directories(p.dir.file("b"));
        if (!c.occupy.empty()) write_file(c.occupy, "taken");
        EXPECT_EQ(failure_of([&] { move_library(c.from, p.to); }), c.expected) << c.occupy;
        EXPECT_EQ(book_count(p.from), "2\n");
        if (!c.occupy.empty()) EXPECT_EQ(read_file(c.occupy), "taken");
        // Clearing b doesn't reach names taken beside the old library, so they are freed here for
        // the next row. Removing a name that doesn't exist just returns false.
        fs::remove(c.occupy.empty() ? p.dir.file("none") : c.occupy);
    }

    // A shared-memory file at the destination is no obstacle.
    fs::remove_all(p.dir.file("b"));
    fs::create_directories(p.dir.file("b"));
    write_file(p.to + "-shm", "stale");
    move_library(p.from, p.to);
    EXPECT_EQ(book_count(p.to), "2\n");
}

TEST(MoveLibraryTest, UnfinishedEarlierMoveAsksToRemoveTheCopy) {
    Paths p;
    // With this marker present, a file under the new name gets the message about an unfinished
    // move instead of "There's already a file at".
    fs::create_directories(p.to + ".move-pending");
    write_file(p.to, "half");
    EXPECT_EQ(failure_of([&] { move_library(p.from, p.to); }),
              CoreError::io("Quenbar couldn't finish moving your library. Your writing is still in " +
                            p.dir.file("a") + ". Remove " + p.to + " before you start Quenbar again."));
    EXPECT_EQ(read_file(p.to), "half");
}

TEST(MoveLibraryTest, RefusedWhileThisProcessHoldsTheLibraryOpen) {
    Paths p;
    auto open = store::open_library(p.from);
    EXPECT_EQ(failure_of([&] { move_library(p.from, p.to); }),
              CoreError::refused("Close the library before you move it."));
    EXPECT_FALSE(exists(p.dir.file("b")));
    open.reset();
    move_library(p.from, p.to);
}

TEST(MoveLibraryTest, DamagedLibraryIsNotMoved) {
    Paths p;
    store::remove_database_files(p.from);
    write_file(p.from, std::string(4096, 'x'));
    const auto error = failure_of([&] { move_library(p.from, p.to); });
    // rfind from position 0 can match just at the start, so the reason after the opening is left
    // open.
    EXPECT_EQ(error.message().rfind(p.move_text, 0), 0u) << error.message();
    EXPECT_EQ(read_file(p.from), std::string(4096, 'x'));
    EXPECT_EQ(names_in(p.dir.file("b")), std::set<std::string>{});
}

TEST(MoveLibraryTest, SideFilesGoWithTheRetiredFile) {
    Paths p;
    fs::create_directories(p.dir.file("b"));
    const std::string copy = p.dir.file("copy");
    write_file(copy, "verified copy");
    // Each side file holds its own suffix as content, which shows later that the -wal file kept
    // its matching name.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) write_file(p.from + suffix, suffix);
    commit_move(copy, p.to, p.from, p.from + ".moved");
    EXPECT_EQ(read_file(p.to), "verified copy");
    EXPECT_EQ(names_in(p.dir.file("a")),
              (std::set<std::string>{"library.sqlite.moved", "library.sqlite.moved-wal", "library.sqlite.moved-shm",
                                     "library.sqlite.moved-journal"}));
    EXPECT_EQ(read_file(p.from + ".moved-wal"), "-wal");
    EXPECT_FALSE(exists(p.to + ".move-pending"));
}

TEST(MoveLibraryTest, DestinationInASyncedFolderIsRefusedFirst) {
    Paths p;
    const char* saved = std::getenv("OneDrive");
    // b doesn't exist yet, so the refusal has to come from the path alone, before a folder is
    // created.
    setenv("OneDrive", p.dir.file("b").c_str(), 1);
    const auto error = failure_of([&] { move_library(p.from, p.to); });
    saved ? setenv("OneDrive", saved, 1) : unsetenv("OneDrive");
    EXPECT_EQ(error.kind(), CoreError::Kind::SyncedFolder);
    EXPECT_FALSE(exists(p.dir.file("b")));
}

}  // namespace
}  // namespace quenbar::location
