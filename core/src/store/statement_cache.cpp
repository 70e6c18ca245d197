/*
 * Keeps one entry per SQL text: slot finds or adds it, starting as null, and clear finalizes them
 * all.
 */
#include "store/statement_cache.h"

#include <sqlite3.h>

namespace quenbar::store {

sqlite3_stmt*& StatementCache::slot(std::string_view sql) {
    auto found = idle_.find(sql);
    if (found == idle_.end()) found = idle_.emplace(std::string(sql), nullptr).first;
    return found->second;
}

void StatementCache::clear() {
    // sqlite3_finalize does nothing for an entry that is null.
    for (auto& [sql, statement] : idle_) sqlite3_finalize(statement);
    idle_.clear();
}

}  // namespace quenbar::store
