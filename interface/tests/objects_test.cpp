// The real objects behind handles, through the core's own entries.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "handles.h"
#include "shared/job_progress.h"
#include "quenbar/entries.h"
#include "store/library.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;
namespace frame = interface::frame;

// Calls the C entries directly and looks behind their handles at the job, lock and library they
// hold. An entry that works on an object uses up the handle reference it is given, so the tests
// pass a clone and keep their own handle for later calls. Status carries the result of such calls:
// its operator& yields the raw struct the entries expect, and its destructor frees the error
// buffer. Freeing the last handle has to release the object itself.
struct Status {
    QuenbarCallStatus raw{0, {0, 0, nullptr}};
    ~Status() { quenbar_core_buffer_free(raw.error_buf, nullptr); }
    QuenbarCallStatus* operator&() { return &raw; }
};

QuenbarCoreBuffer text(const std::string& value) {
    Status status;
    return quenbar_core_buffer_from_bytes(
        QuenbarBorrowedBytes{int32_t(value.size()), reinterpret_cast<const uint8_t*>(value.data())}, &status);
}

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folder.
        folder_ = fs::temp_directory_path() / ("quenbar-objects-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST(JobProgressEntriesTest, ReportFractionsAndCancel) {
    Status status;
    const uint64_t handle = quenbar_JobProgress_new(&status);
    // The reference stays valid because the handle owns the job until the free at the end.
    JobProgress& job = *frame::payload_of<JobProgress>(handle);
    auto fraction = [&] { return quenbar_JobProgress_fraction(quenbar_JobProgress_clone(handle, &status), &status); };
    EXPECT_EQ(fraction(), 0.0);
    job.total = 4;
    job.done = 1;
    EXPECT_EQ(fraction(), 0.25);
    job.total = 5;
    // 7 of 5 would be 1.4, so the fraction stops at 1.0 while done and total still report the raw
    // numbers.
    job.done = 7;
    EXPECT_EQ(fraction(), 1.0);
    EXPECT_EQ(quenbar_JobProgress_done(quenbar_clone_handle(handle, &status), &status), 7u);
    EXPECT_EQ(quenbar_JobProgress_total(quenbar_clone_handle(handle, &status), &status), 5u);
    EXPECT_EQ(quenbar_JobProgress_is_cancelled(quenbar_clone_handle(handle, &status), &status), 0);
    quenbar_JobProgress_cancel(quenbar_clone_handle(handle, &status), &status);
    // A second cancel changes nothing and is no error.
    quenbar_JobProgress_cancel(quenbar_clone_handle(handle, &status), &status);
    EXPECT_EQ(quenbar_JobProgress_is_cancelled(quenbar_clone_handle(handle, &status), &status), 1);
    // One reference left shows that the calls above gave back the clones they received.
    EXPECT_EQ(frame::strong_count(handle), 1);
    EXPECT_EQ(status.raw.code, 0);
    quenbar_JobProgress_free(handle, &status);
}

TEST_F(ObjectsTest, TheLastReferenceOfAnInstanceLockReleasesTheLock) {
    const std::string path = (folder_ / "library.sqlite").string();
    Status first;
    const uint64_t lock = quenbar_InstanceLock_acquire(text(path), &first);
    ASSERT_NE(lock, 0u);

    // A call that fails gets a Status of its own, so its error buffer is freed once and is not
    // overwritten by a later call.
    Status second;
    EXPECT_EQ(quenbar_InstanceLock_acquire(text(path), &second), 0u);
    EXPECT_EQ(second.raw.code, 1);

    const uint64_t clone = quenbar_clone_handle(lock, &first);
    // The clone still refers to the lock, so another acquire must fail until the clone is freed
    // too.
    quenbar_InstanceLock_free(lock, &first);
    Status still_held;
    EXPECT_EQ(quenbar_InstanceLock_acquire(text(path), &still_held), 0u);
    quenbar_InstanceLock_free(clone, &first);

    Status again;
    const uint64_t next = quenbar_InstanceLock_acquire(text(path), &again);
    EXPECT_NE(next, 0u);
    EXPECT_EQ(again.raw.code, 0);
    quenbar_InstanceLock_free(next, &again);
}

TEST_F(ObjectsTest, ALibraryOpensAndClosesWithItsLastReference) {
    Status status;
    const uint64_t library = quenbar_BookLibrary_new(text((folder_ / "library.sqlite").string()), &status);
    ASSERT_NE(library, 0u);
    // A weak pointer observes the library without adding a reference that would keep it open.
    std::weak_ptr<store::Library> watch = frame::payload_of<store::Library>(library);
    const uint64_t clone = quenbar_BookLibrary_clone(library, &status);
    quenbar_BookLibrary_free(library, &status);
    EXPECT_FALSE(watch.expired());
    quenbar_BookLibrary_free(clone, &status);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(status.raw.code, 0);
}

}  // namespace
}  // namespace quenbar
