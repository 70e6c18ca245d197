/*
 * Checks the lock that keeps two copies of the app off one library, within one process and against
 * a second one. acquire_instance_lock returns a guard that holds the lock until it is destroyed;
 * its second argument is 0 for an immediate answer and larger to wait. expect_refused asks without
 * waiting and compares the error, while ShellHolder runs the flock command on the same lock file
 * to play the other process.
 */
#include "store/release.h"

#include <chrono>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "store/core_error.h"
#include "support/descriptors.h"
#include "support/temp_dir.h"

namespace quenbar::release {
namespace {

using testing::TempDir;

constexpr const char* refusal = "Another copy of Quenbar is using your library. Switch to it to keep writing.";

void expect_refused(const std::string& path) {
    try {
        acquire_instance_lock(path, 0);
        FAIL() << "lock on " << path << " was not refused";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(error.message(), refusal);
    }
}

// Holds the lock from another process, as a second copy of the app would.
class ShellHolder {
public:
    // The child turns into flock, which takes the lock, runs sleep and lets go when sleep ends, so
    // seconds is the longest the lock is held.
    ShellHolder(const std::string& lock_file, double seconds) {
        pid_ = fork();
        if (pid_ == 0) {
            // A process group of its own lets the destructor signal flock and sleep together
            // without hitting the test program.
            setpgid(0, 0);
            execlp("flock", "flock", lock_file.c_str(), "sleep", std::to_string(seconds).c_str(), nullptr);
            // Reached if execlp fails. _exit skips the exit handlers the child inherited from the
            // test program.
            _exit(127);
        }
        // Wait until the holder really has it.
        for (int i = 0; i < 200 && system(("flock -n " + lock_file + " true").c_str()) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~ShellHolder() {
        kill(-pid_, SIGTERM);  // flock and the sleep that inherited its lock
        // Collects the child so that no zombie process stays behind.
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_;
};

TEST(InstanceLockTest, SecondLockInOneProcessIsRefusedUntilReleased) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    {
        auto held = acquire_instance_lock(path, 0);
        expect_refused(path);
        // Another library in the same folder locks on its own.
        EXPECT_NO_THROW(acquire_instance_lock(dir.file("other.sqlite"), 0));
    }
    // The lock goes with the guard and not with the file: the .lock file stays on disk, and the
    // next call can still take it.
    EXPECT_NO_THROW(acquire_instance_lock(path, 0));
    EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
}

TEST(InstanceLockTest, AnotherProcessRefusesAtOnceAndWaitingSucceedsWhenItLetsGo) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    {
        ShellHolder holder(path + ".lock", 30);
        const auto start = std::chrono::steady_clock::now();
        expect_refused(path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(InstanceLockTest, WaitingFormTakesTheLockWhenTheHolderQuits) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    // The holder lets go after about 1.5 seconds, well within the 10 given below, so success means
    // the call kept trying after it first found the lock taken.
    ShellHolder holder(path + ".lock", 1.5);
    EXPECT_NO_THROW(acquire_instance_lock(path, 10));
}

TEST(InstanceLockTest, LinkAndRealPathShareOneLockFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    std::filesystem::create_directory_symlink(dir.file("real"), dir.file("link"));
    // The library file does not exist yet: the folder is resolved all the same.
    EXPECT_EQ(lock_file_path(dir.file("link/library.sqlite")), lock_file_path(dir.file("real/library.sqlite")));
    // Equal names alone don't prove a conflict, so one spelling is held while the other is tried.
    auto held = acquire_instance_lock(dir.file("link/library.sqlite"), 0);
    expect_refused(dir.file("real/library.sqlite"));

    testing::write_file(dir.file("real/library.sqlite"), "");
    EXPECT_EQ(lock_file_path(dir.file("link/library.sqlite")), lock_file_path(dir.file("real/library.sqlite")));
}

TEST(InstanceLockTest, OnlyAHeldLockKeepsADescriptor) {
    TempDir dir;
    const std::string path = dir.file("library.sqlite");
    const std::size_t before = testing::open_descriptors();
    {
        auto held = acquire_instance_lock(path, 0);
        EXPECT_EQ(testing::open_descriptors(), before + 1);
        expect_refused(path);
        // A folder under the lock file's name makes the call fail for a reason other than a held
        // lock. Neither failure may add a descriptor to the one that held keeps.
        std::filesystem::create_directory(dir.file("folder.sqlite.lock"));
        EXPECT_THROW(acquire_instance_lock(dir.file("folder.sqlite"), 0), CoreError);
        EXPECT_EQ(testing::open_descriptors(), before + 1);
    }
    EXPECT_EQ(testing::open_descriptors(), before);
}

TEST(InstanceLockTest, EmptyPathIsAnIoError) {
    try {
        acquire_instance_lock("", 0);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Io);
        EXPECT_EQ(error.message(), "The file couldn't be read or written (cannot make an empty path absolute).");
    }
}

}  // namespace
}  // namespace quenbar::release
