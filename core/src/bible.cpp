#include "bible.h"

namespace quenbar::bible {

std::optional<NamedEntry> load_entry_by_name(store::Connection& connection, const std::string& book_id,
                                             const std::string& name) {
    auto row = store::read_one(
        connection, "SELECT id,data FROM story_bible_entry WHERE project_id=?1 AND name=?2 ORDER BY created_at,id LIMIT 1",
        {book_id, name}, [](const store::Row& r) { return std::pair(r.text(0), r.text(1)); });
    if (!row) return std::nullopt;
    auto data = nlohmann::json::parse(row->second, nullptr, false);
    if (data.is_discarded()) throw CoreError::storage("The saved planning data could not be read.");
    return NamedEntry{row->first, std::move(data)};
}

}  // namespace quenbar::bible
