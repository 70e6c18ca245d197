/*
 * Moves an unreadable setting to a marked key and deletes the original, so the next read finds
 * nothing stored under it.
 */
#include "ai/story_ai_damaged.h"

#include "store/ids.h"
#include "store/settings.h"

namespace quenbar::story_ai {

std::string damaged_key(const std::string& key, const std::string& book_id, int64_t now_ms) {
    const std::string mark = ".damaged-" + std::to_string(now_ms);
    const std::string ending = ":" + book_id;
    // The mark goes before the book ending so that the moved key still ends in ":" and the book
    // id. A key that consists of the ending alone gets the mark at its end.
    if (!book_id.empty() && key.size() > ending.size() && key.ends_with(ending))
        return key.substr(0, key.size() - ending.size()) + mark + ending;
    return key + mark;
}

void set_aside_damaged(store::Connection& connection, const std::string& key, const std::string& book_id) {
    const auto stored = store::get_setting(connection, key);
    if (!stored) return;
    // Copy and delete commit together, so a failure between them can't lose the value.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::set_setting(connection, damaged_key(key, book_id, store::now_ms()), *stored);
    store::delete_setting(connection, key);
    transaction.commit();
}

}  // namespace quenbar::story_ai
