/*
 * Makes sure an output file can't land on the open library or its SQLite side files, whichever
 * path leads there. Paths are resolved through links and the current folder before they are
 * compared.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "store/location.h"
#include "support/temp_dir.h"

namespace quenbar::location {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(OutputPathTest, RefusesTheLibraryAndItsSideFilesHoweverNamed) {
    TempDir dir;
    const std::string library = dir.file("lib/library.sqlite");
    fs::create_directories(dir.file("lib"));
    testing::write_file(library, "db");
    testing::write_file(library + "-wal", "log");
    fs::create_directory_symlink(dir.file("lib"), dir.file("alias"));
    fs::create_symlink(library, dir.file("link.sqlite"));

    const auto previous = fs::current_path();
    // Gives the relative case below its meaning. The current folder is shared by the whole
    // process, so it is put back at the end.
    fs::current_path(dir.path());
    // The -shm and -journal files don't exist here and are still refused, so the name is enough.
    // The suffix must match exactly: -wal is refused, -wal2 is allowed.
    const std::pair<std::string, bool> cases[] = {
        {library, true},
        {dir.file("link.sqlite"), true},
        {"lib/library.sqlite", true},
        {dir.file("alias/library.sqlite-wal"), true},
        {dir.file("lib/./library.sqlite-shm"), true},
        {library + "-journal", true},
        {library + ".partial", false},
        {library + "-wal2", false},
        {dir.file("lib/export.pdf"), false},
    };
    for (const auto& [output, refused] : cases) {
        try {
            check_output_path(output, library);
            EXPECT_FALSE(refused) << output;
        } catch (const CoreError& error) {
            EXPECT_TRUE(refused) << output << ": " << error.message();
            EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
            EXPECT_EQ(error.message(), "Choose a different file. This one belongs to the open library.");
        }
    }
    // A missing parent folder can't be resolved, so it is reported as Io, not as a refusal.
    try {
        check_output_path(dir.file("no-such-folder/export.pdf"), library);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Io);
    }
    fs::current_path(previous);
}

}  // namespace
}  // namespace quenbar::location
