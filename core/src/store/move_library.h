#pragma once
// Moving the library file to a new path without ever leaving the writer without a
// complete library: copy, verify, put in place, and only then retire the old file.

#include <string>

#include "store/core_error.h"

namespace quenbar::location {

// Moves the library at `from` to the file path `to`. Throws CoreError.
void move_library(const std::string& from, const std::string& to);

// Copies the main database of the library at `source` into a new file at `copy`.
void backup_into(const std::string& source, const std::string& copy);
// Passes only when a full integrity check of the copy answers "ok".
void verify_copy(const std::string& copy);
// Puts the copy at `to` and retires `from` under `retired`, or takes the copy back.
void commit_move(const std::string& copy, const std::string& to, const std::string& from,
                 const std::string& retired);

// The error with the move text in front, for the cases that mean "nothing moved".
CoreError move_failure(const std::string& from, const std::string& to, const CoreError& error);
CoreError unfinished_move_error(const std::string& from, const std::string& to);

}  // namespace quenbar::location
