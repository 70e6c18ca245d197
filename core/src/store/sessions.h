#pragma once
// The writing_session table. Every session row this program writes goes through here,
// which lets a connection remember the newest session's time instead of scanning
// all of them on each save.

#include <cstdint>
#include <optional>
#include <string>

#include "store/connection.h"

namespace quenbar::store {

struct NewSession {
    // None for a library-wide sprint.
    std::optional<std::string> book_id;
    int64_t words = 0;
    int64_t duration = 0;
    std::string date;
    int64_t created_at = 0;
};

// The latest `created_at` over all books' sessions, or none when there is none.
std::optional<int64_t> newest_session_time(Connection& connection);

void insert_session(Connection& connection, const NewSession& session);

}  // namespace quenbar::store
