#pragma once
// How the core turns a failing SQLite or file call into the one error type.

#include <string>
#include <system_error>

#include "core_error_type.h"

struct sqlite3;

namespace quenbar {

// A failing SQLite call: its primary result code and its description.
CoreError error_from_sqlite(int result_code, const std::string& description);
// The last failure on a connection, described by SQLite itself.
CoreError error_from_sqlite(sqlite3* db, int result_code);
// A failure found while handling a statement's values, outside SQLite.
CoreError error_from_database_value(const std::string& description);
// A failing file call of the operating system.
CoreError error_from_io(const std::error_code& error);
// A file failure the program found itself.
CoreError error_from_io(const std::string& own_description);

}  // namespace quenbar
