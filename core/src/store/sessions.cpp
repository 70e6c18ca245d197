/*
 * Answers when the newest session was, mostly from a memo on the connection. newest_session_time
 * trusts the memo while data_version and the last row still match it, and otherwise scans the
 * table and fills it again. insert_session keeps an existing memo current, so a save followed by a
 * read needs no scan.
 */
#include "store/sessions.h"

#include <algorithm>
#include <sqlite3.h>

#include "store/ids.h"

namespace quenbar::store {
namespace {

struct LastRow {
    int64_t rowid = 0;
    // None when the stored value is not an integer: then it is no row of ours.
    std::optional<int64_t> created_at;
};

// Moves only when another connection commits a change, never for this one's own.
int64_t other_writes(Connection& connection) {
    return *read_one(connection, Cached{"PRAGMA data_version"}, {}, [](const Row& row) { return row.integer(0); });
}

// Reads one row from the end of the table by rowid, which stays cheap however many sessions there
// are.
std::optional<LastRow> last_row(Connection& connection) {
    return read_one(connection,
                    Cached{"SELECT rowid, CASE WHEN typeof(created_at) = 'integer' THEN created_at END "
                           "FROM writing_session ORDER BY rowid DESC LIMIT 1"},
                    {}, [](const Row& row) { return LastRow{row.integer(0), row.optional_integer(1)}; });
}

}  // namespace

std::optional<int64_t> newest_session_time(Connection& connection) {
    auto& memo = connection.memo().newest_session;
    // Read before the scan: if another connection commits in between, the memo carries the older
    // number and the next call misses it.
    const int64_t others = other_writes(connection);
    const auto last = last_row(connection);
    if (memo && memo->other_writes == others && last && last->rowid == memo->last_rowid &&
        last->created_at == memo->last_created_at)
        return memo->newest;
    memo.reset();
    // MAX without GROUP BY returns one row even for an empty table, with NULL in it. No index
    // covers created_at, so this reads every session.
    const auto newest = *read_one(connection, Cached{"SELECT MAX(created_at) FROM writing_session"}, {},
                                  [](const Row& row) { return row.optional_integer(0); });
    if (last && last->created_at)
        memo = NewestSession{.other_writes = others, .last_rowid = last->rowid, .last_created_at = *last->created_at,
                             .newest = newest};
    return newest;
}

void insert_session(Connection& connection, const NewSession& session) {
    auto& memo = connection.memo().newest_session;
    execute(connection,
            Cached{"INSERT INTO writing_session (id, project_id, words, duration, date, created_at) VALUES (?1, ?2, "
                   "?3, ?4, ?5, ?6)"},
            {new_id(), session.book_id, session.words, session.duration, session.date, session.created_at});
    // With no memo there is nothing to update; the next read builds one.
    if (!memo) return;
    memo->last_rowid = sqlite3_last_insert_rowid(connection.handle());
    memo->last_created_at = session.created_at;
    // An older session moves the last row but not the maximum: with newest at 5000, inserting 3000
    // leaves 5000.
    memo->newest = std::max(memo->newest.value_or(session.created_at), session.created_at);
}

}  // namespace quenbar::store
