// Opening, creating, renaming, filling in and deleting one story-bible entry.

#include "bible/bible.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::bible {

BibleEntry get_entry(store::Library& library, const std::string& entry_id) {
    auto lock = library.lock();
    return entry_record(load_entry(lock.connection(), entry_id));
}

// The summary read is discarded, but it runs before the insert so that a failure there leaves no
// new row behind. The entry starts with an empty name and no data.
BibleEntry create_entry(store::Library& library, const std::string& book_id, EntryType type) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::project_summary(connection, book_id);
    const std::string id = insert_entry(connection, book_id, type, "", {});
    return entry_record(load_entry(connection, id));
}

BibleEntry rename_entry(store::Library& library, const std::string& entry_id, const std::string& name) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    StoredEntry entry = load_entry(connection, entry_id);
    const std::string trimmed(text_helpers::trim_white_space(name));
    // Tested after trimming, so leading spaces cannot hide the two underscores; a name with a
    // single leading underscore passes.
    if (trimmed.size() >= 2 && trimmed.starts_with("__")) throw CoreError::refused(reserved_name);
    // A blank name changes nothing: the stored name and its update time stay, and the caller gets
    // the entry back as loaded.
    if (trimmed.empty()) return entry_record(entry);
    store::execute(connection, "UPDATE story_bible_entry SET name=?2,updated_at=?3 WHERE id=?1",
                   {entry_id, trimmed, store::now_ms()});
    return entry_record(load_entry(connection, entry_id));
}

BibleEntry update_entry_data(store::Library& library, const std::string& entry_id,
                             const std::vector<FieldValue>& values) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The data is read, merged and written back whole, so the write lock is taken before the read;
    // otherwise another connection could write in between and lose its keys.
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    StoredEntry entry = load_entry(connection, entry_id);
    // Data of another kind cannot take keys; the given values start a fresh object.
    if (!entry.data.is_object()) entry.data = nlohmann::json::object();
    // Keys not given keep their stored values, and the last of two values with the same key wins.
    for (const auto& value : values) entry.data[value.key] = value.value;
    store::execute(connection, "UPDATE story_bible_entry SET data=?2,updated_at=?3 WHERE id=?1",
                   {entry_id, entry.data.dump(), store::now_ms()});
    transaction.commit();
    return entry_record(entry);
}

void delete_entry(store::Library& library, const std::string& entry_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // A DELETE that matches no row is no error in SQL, so only this load can report an id that is
    // not there.
    load_entry(connection, entry_id);
    store::execute(connection, "DELETE FROM story_bible_entry WHERE id=?1", {entry_id});
}

}  // namespace quenbar::bible
