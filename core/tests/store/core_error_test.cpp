/*
 * Pins down how SQLite codes and system errors turn into a CoreError with a kind and a text for
 * the user. Both converters single out a full disk and give it its own kind; other failures keep
 * the underlying reason in brackets. Refusals skip this wrapping and carry their message as given.
 */
#include "store/core_error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <clocale>
#include <string>

namespace quenbar {
namespace {

TEST(CoreErrorTest, DatabaseFailuresBecomeStorageOrDiskFull) {
    auto locked = error_from_sqlite(SQLITE_BUSY, "database is locked");
    EXPECT_EQ(locked.kind(), CoreError::Kind::Storage);
    EXPECT_EQ(locked.message(), "The library couldn't be read or saved (database is locked).");

    // With an empty message the text falls back to SQLite's own description of the code.
    auto described = error_from_sqlite(SQLITE_NOTADB, "");
    EXPECT_EQ(described.message(), "The library couldn't be read or saved (file is not a database).");

    // A full disk replaces the given detail with advice, since the user can act on it.
    auto full = error_from_sqlite(SQLITE_FULL, "database or disk is full");
    EXPECT_EQ(full.kind(), CoreError::Kind::DiskFull);
    EXPECT_EQ(full.message(),
              "There isn't enough free space on this disk. Free up some space, then try again.");
}

TEST(CoreErrorTest, FileFailuresBecomeIoOrDiskFull) {
    auto missing = error_from_io(std::error_code(ENOENT, std::system_category()));
    EXPECT_EQ(missing.kind(), CoreError::Kind::Io);
    EXPECT_EQ(missing.message(),
              "The file couldn't be read or written (No such file or directory (os error 2)).");

    // An exceeded quota counts as a full disk too, and the generic category is treated like the
    // system one.
    EXPECT_EQ(error_from_io(std::error_code(EDQUOT, std::system_category())).kind(),
              CoreError::Kind::DiskFull);
    EXPECT_EQ(error_from_io(std::error_code(ENOSPC, std::generic_category())).kind(),
              CoreError::Kind::DiskFull);

    // A plain text has no error number, so no "os error" part follows.
    auto own = error_from_io(std::string("cannot make an empty path absolute"));
    EXPECT_EQ(own.message(), "The file couldn't be read or written (cannot make an empty path absolute).");
}

// The system's texts stay English whatever message locale the process runs under.
TEST(CoreErrorTest, FileFailureTextsIgnoreTheMessageLocale) {
    // Copied into a string because a later setlocale call may overwrite the returned buffer.
    const std::string previous = std::setlocale(LC_MESSAGES, nullptr);
    if (!std::setlocale(LC_MESSAGES, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(error_from_io(std::error_code(ENOENT, std::system_category())).message(),
              "The file couldn't be read or written (No such file or directory (os error 2)).");
    EXPECT_EQ(error_from_io(std::error_code(EACCES, std::generic_category())).message(),
              "The file couldn't be read or written (Permission denied (os error 13)).");
    // An unassigned number still yields a readable text.
    EXPECT_EQ(error_from_io(std::error_code(9999, std::system_category())).message(),
              "The file couldn't be read or written (Unknown error 9999 (os error 9999)).");
    // The locale belongs to the whole process, so later tests would inherit the German one.
    std::setlocale(LC_MESSAGES, previous.c_str());
}

TEST(CoreErrorTest, RefusedKeepsMessageByteForByte) {
    // Empty text, outer spaces and the line break all survive, and what() returns the same text.
    EXPECT_EQ(CoreError::refused("").message(), "");
    EXPECT_EQ(CoreError::refused("  Nope\n").message(), "  Nope\n");
    EXPECT_STREQ(CoreError::refused("x").what(), "x");
}

}  // namespace
}  // namespace quenbar
