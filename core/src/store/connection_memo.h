#pragma once
// What a connection remembers between operations so that it need not read it back or
// work it out again. Each entry about the database carries the data version under which
// it was true; all of it lives and dies with its connection.

#include <cstdint>
#include <optional>
#include <string>

#include "store/paragraph_counts.h"

namespace quenbar::store {

// The chapter saved last through this connection and its HTML as written, true while
// the database's data version is still `data_version`.
struct SavedChapter {
    std::string chapter_id;
    std::string html;
    std::optional<unsigned> data_version;
};

// The newest writing session's time, true while no other connection has changed the
// database (`other_writes`, the value of "PRAGMA data_version") and the last session
// row is still the one this connection inserted.
struct NewestSession {
    int64_t other_writes = 0;
    int64_t last_rowid = 0;
    int64_t last_created_at = 0;
    std::optional<int64_t> newest;
};

struct ConnectionMemo {
    std::optional<SavedChapter> saved_chapter;
    std::optional<NewestSession> newest_session;
    ParagraphCounts paragraph_counts;
};

}  // namespace quenbar::store
