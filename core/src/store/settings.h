#pragma once
// The core's own settings: text pairs in the app_setting table, travelling with the
// library file. Writing them never counts as a row change for backups.

#include <optional>
#include <string>

#include "store/connection.h"

namespace quenbar::store {

std::optional<std::string> get_setting(Connection& connection, const std::string& key);
void set_setting(Connection& connection, const std::string& key, const std::string& value);
void delete_setting(Connection& connection, const std::string& key);
// Removes every key of one book: those ending with ":" and the book's id.
void delete_book_settings(Connection& connection, const std::string& book_id);
// "1" is on, "0" is off; a missing row or any other value gives the default.
bool get_flag(Connection& connection, const std::string& key, bool default_value);

}  // namespace quenbar::store
