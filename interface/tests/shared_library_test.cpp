// The app's side of the interface over the real shared library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "shared/job_progress.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own. The process id and test name keep tests that run at the
// same time apart, and SetUp clears the folder first in case an earlier process with the same id
// left one behind.
class SharedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quenbar-shared-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(SharedLibraryTest, OpensALibraryAndReportsOneThatCannotBeOpened) {
    const fs::path path = folder_ / "library.sqlite";
    {
        bindings::BookLibrary library(path.string());
        EXPECT_NE(library.handle(), 0u);
        EXPECT_TRUE(fs::exists(path));
    }

    // The temporary stream closes at the end of the statement, so the file is in place before the
    // open. Using it as a folder makes the system answer "Not a directory", error 20, which the
    // expected message carries.
    std::ofstream(folder_ / "plain-file") << "not a folder";
    try {
        bindings::BookLibrary library((folder_ / "plain-file" / "library.sqlite").string());
        ADD_FAILURE() << "opened a library under a plain file";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Io);
        EXPECT_EQ(error.message(), "The file couldn't be read or written (Not a directory (os error 20)).");
    }
}

TEST_F(SharedLibraryTest, ASecondInstanceLockIsRefusedUntilTheFirstIsReleased) {
    const std::string path = (folder_ / "library.sqlite").string();
    // Held through a pointer so that reset can release the lock at a chosen point in the middle of
    // the test.
    auto first = std::make_unique<bindings::InstanceLock>(bindings::InstanceLock::acquire(path));
    try {
        bindings::InstanceLock::acquire(path);
        ADD_FAILURE() << "a second lock on one library";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(error.message(), "Another copy of Quenbar is using your library. Switch to it to keep writing.");
    }
    // Destroying the first lock must be enough to free the library, so the next acquire has to
    // succeed.
    first.reset();
    EXPECT_NE(bindings::InstanceLock::acquire(path).handle(), 0u);
}

TEST(SharedLibraryJobProgressTest, ReportsTheFractionOfTheJob) {
    bindings::JobProgress progress;
    // With a total of 0 the fraction is 0.0, not the result of dividing by zero.
    EXPECT_EQ(progress.fraction(), 0.0);
    EXPECT_EQ(progress.total(), 0u);
    EXPECT_EQ(progress.done(), 0u);
    EXPECT_FALSE(progress.isCancelled());

    // The job that owns the object advances it in the core, behind the handle.
    JobProgress& job = **reinterpret_cast<std::shared_ptr<JobProgress>*>(progress.handle());
    // One of four gives 0.25, so a change made in the core is seen through the handle at once.
    job.total = 4;
    job.done = 1;
    EXPECT_EQ(progress.fraction(), 0.25);
    // Seven of five would be 1.4; the fraction stops at 1.0 while done still reports the true 7.
    job.total = 5;
    job.done = 7;
    EXPECT_EQ(progress.fraction(), 1.0);
    EXPECT_EQ(progress.done(), 7u);

    // A second cancel must change nothing, and the flag must be visible on both sides.
    progress.cancel();
    progress.cancel();
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_TRUE(job.cancelled);
}

TEST(SharedLibraryExportsTest, ExportsOnlyTheEntries) {
    std::unique_ptr<FILE, int (*)(FILE*)> nm(::popen("nm -D --defined-only " QUENBAR_CORE_SHARED_PATH, "r"), ::pclose);
    ASSERT_TRUE(nm);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, nm.get())) {
        std::string text(line);
        // The newline goes first, then everything up to the last space, so a line ending in "T
        // quenbar_clone_handle" leaves "quenbar_clone_handle".
        text.erase(text.find_last_not_of("\n") + 1);
        names.push_back(text.substr(text.rfind(' ') + 1));
    }
    // popen succeeds even when the shell cannot run nm. Without this check an empty list would
    // pass the prefix loop below.
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) EXPECT_EQ(name.rfind("quenbar_", 0), 0u) << name;
    for (const char* expected : {"quenbar_interface_version", "quenbar_clone_handle", "quenbar_core_buffer_from_bytes",
                                 "quenbar_core_buffer_free", "quenbar_BookLibrary_new", "quenbar_checksum_BookLibrary_new",
                                 "quenbar_JobProgress_fraction", "quenbar_InstanceLock_free"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

}  // namespace
}  // namespace quenbar
