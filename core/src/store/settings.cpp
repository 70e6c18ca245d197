/*
 * Reads, writes and deletes single rows of app_setting by key, with get_flag built on get_setting.
 */
#include "store/settings.h"

namespace quenbar::store {

std::optional<std::string> get_setting(Connection& connection, const std::string& key) {
    return read_one(connection, "SELECT value FROM app_setting WHERE key = ?1", {key}, text_column);
}

void set_setting(Connection& connection, const std::string& key, const std::string& value) {
    execute(connection,
            "INSERT INTO app_setting (key, value) VALUES (?1, ?2)\n"
            "         ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {key, value});
}

void delete_setting(Connection& connection, const std::string& key) {
    execute(connection, "DELETE FROM app_setting WHERE key = ?1", {key});
}

void delete_book_settings(Connection& connection, const std::string& book_id) {
    // Compares the end of the key as plain text, so characters that LIKE treats as wildcards have
    // no effect. For the id "b7" it takes the last 3 characters: "plan:b7" matches, "plan:xb7"
    // doesn't.
    execute(connection, "DELETE FROM app_setting WHERE substr(key, -(length(?1) + 1)) = ':' || ?1", {book_id});
}

bool get_flag(Connection& connection, const std::string& key, bool default_value) {
    const auto value = get_setting(connection, key);
    if (value == "1") return true;
    if (value == "0") return false;
    return default_value;
}

}  // namespace quenbar::store
