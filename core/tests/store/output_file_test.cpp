#include "store/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "store/core_error.h"
#include "support/descriptors.h"
#include "support/library_files.h"
#include "support/temp_dir.h"

namespace quenbar::export_ {
namespace {

using namespace quenbar::testing;
namespace fs = std::filesystem;

TEST(OutputFileTest, ReplacesTheFileAndClearsAStaleSibling) {
    TempDir dir;
    const std::string path = dir.file("f");
    write_output_file(path, "one");
    write_file(path + ".partial", "leftover");
    write_output_file(path, "two");
    EXPECT_EQ(read_file(path), "two");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"f"}));
}

// Each failure leaves the old file, no sibling and no open descriptor.
TEST(OutputFileTest, FailuresLeaveTheOldFileAndNothingOpen) {
    TempDir dir;
    const std::size_t before = open_descriptors();

    // The rename fails: a folder with something in it holds the name.
    fs::create_directories(dir.file("taken/inside"));
    EXPECT_THROW(write_output_file(dir.file("taken"), "new"), CoreError);
    EXPECT_TRUE(fs::is_directory(dir.file("taken/inside")));

    // The sibling cannot be created.
    EXPECT_THROW(write_output_file(dir.file("missing/f"), "new"), CoreError);

    // A stale sibling that cannot be removed stops the write before it starts.
    write_file(dir.file("kept"), "old");
    fs::create_directories(dir.file("kept.partial/inside"));
    EXPECT_THROW(write_output_file(dir.file("kept"), "new"), CoreError);
    EXPECT_EQ(read_file(dir.file("kept")), "old");

    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"taken", "kept", "kept.partial"}));
    EXPECT_EQ(open_descriptors(), before);
}

// Writers of one path share its sibling; the write lock keeps them from
// removing each other's half-written file.
TEST(OutputFileTest, ConcurrentWritersEachLeaveAWholeFile) {
    TempDir dir;
    const std::string path = dir.file("f");
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    std::vector<std::thread> writers;
    std::vector<std::string> failures(8);
    for (std::size_t i = 0; i < failures.size(); ++i)
        writers.emplace_back([&, i] {
            try {
                write_output_file(path, i % 2 ? a : b);
            } catch (const CoreError& error) {
                failures[i] = error.message();
            }
        });
    for (auto& writer : writers) writer.join();
    for (const auto& failure : failures) EXPECT_EQ(failure, "");
    const std::string result = read_file(path);
    EXPECT_TRUE(result == a || result == b);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"f"}));
}

}  // namespace
}  // namespace quenbar::export_
