#pragma once
// A library of its own for each test, opened through the app's bindings over the
// real shared library, and removed afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "quenbar/bindings.h"

namespace quenbar {

class LibraryFixture : public ::testing::Test {
protected:
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("quenbar-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "-" +
         std::to_string(::getpid()));
    std::optional<bindings::BookLibrary> library;

    void SetUp() override {
        std::filesystem::remove_all(folder);
        library.emplace((folder / "library.sqlite").string());
    }
    void TearDown() override {
        library.reset();
        std::filesystem::remove_all(folder);
    }
};

}  // namespace quenbar
