/*
 * Reads story-bible entries from the database and makes their values searchable as text.
 * list_entries passes each row to read_entry_row, which can turn it down for its type or name;
 * load_entry_by_name applies neither test, so it can also reach reserved names. The two treat
 * unreadable data differently: the lookup by name throws, while the row reader puts an empty
 * object in its place.
 */
#include "bible.h"

#include "store/queries.h"
#include "text.h"

namespace quenbar::bible {

namespace {

// The spelling must match exactly, including case; other texts give no type, and read_entry_row
// then skips the row.
std::optional<EntryType> entry_type(const std::string& text) {
    if (text == "character") return EntryType::character;
    if (text == "location") return EntryType::location;
    if (text == "world_rule") return EntryType::worldRule;
    if (text == "plot_thread") return EntryType::plotThread;
    if (text == "item") return EntryType::item;
    return std::nullopt;
}

// The bare name "__" counts as reserved, while "_a" does not.
bool is_reserved(const std::string& name) { return name.size() >= 2 && name.starts_with("__"); }

}  // namespace

std::optional<NamedEntry> load_entry_by_name(store::Connection& connection, const std::string& book_id,
                                             const std::string& name) {
    auto row = store::read_one(
        connection, "SELECT id,data FROM story_bible_entry WHERE project_id=?1 AND name=?2 ORDER BY created_at,id LIMIT 1",
        {book_id, name}, [](const store::Row& r) { return std::pair(r.text(0), r.text(1)); });
    if (!row) return std::nullopt;
    // With the last argument false, a parse error gives a discarded value instead of an exception.
    auto data = nlohmann::json::parse(row->second, nullptr, false);
    if (data.is_discarded()) throw CoreError::storage("The saved planning data could not be read.");
    return NamedEntry{row->first, std::move(data)};
}

std::optional<StoredEntry> read_entry_row(const store::Row& row) {
    std::string name = row.text(3);
    const std::string type_text = row.text(2);
    const std::string data_text = row.text(4);
    const auto type = entry_type(type_text);
    if (!type || is_reserved(name)) return std::nullopt;
    auto data = nlohmann::json::parse(data_text, nullptr, false);
    if (data.is_discarded()) data = nlohmann::json::object();
    return StoredEntry{row.text(0), row.text(1), *type, std::move(name), std::move(data)};
}

std::vector<StoredEntry> list_entries(store::Connection& connection, const std::string& book_id) {
    store::project_summary(connection, book_id);
    auto rows = store::collect_rows(connection,
                                    "SELECT id,project_id,type,name,data FROM story_bible_entry WHERE project_id=?1 "
                                    "AND substr(name,1,2)!='__' ORDER BY type, name, id",
                                    {book_id}, read_entry_row);
    std::vector<StoredEntry> entries;
    // The query has already removed reserved names; this drops the rows whose type is unknown.
    for (auto& row : rows)
        if (row) entries.push_back(std::move(*row));
    return entries;
}

std::string value_text(const nlohmann::json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    // The number 42 becomes "42", and a list keeps its brackets and quotes.
    return value.dump();
}

bool fields_contain(std::string_view needle, const nlohmann::json& fields) {
    if (!fields.is_object()) return false;
    // Top-level keys are not searched, but a nested object is searched as JSON text, inner keys
    // included. An empty needle matches as soon as there is one field.
    for (const auto& [key, value] : fields.items())
        if (text::to_lower(value_text(value)).find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace quenbar::bible
