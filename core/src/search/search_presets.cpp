/*
 * Stores, lists, overwrites and deletes named searches in the search_preset table. Filters travel
 * through that table as JSON text, and preset_from_row turns each row back into a preset with its
 * button tooltips. Saving and updating hand back what read_preset finds in the table, so the
 * caller sees the stored, trimmed values. Each function that takes the library holds its lock
 * while it uses the connection; read_preset expects its caller to hold it.
 */
#include "search/search_presets.h"

#include "search/search_filters.h"
#include "store/ids.h"
#include "shared/text_helpers.h"

namespace quenbar::search {

namespace {

constexpr const char* preset_gone = "That preset no longer exists.";

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    // next_char moves pos past one whole character, so the count is of characters rather than
    // bytes.
    for (std::size_t pos = 0; pos < text.size(); ++count) text_helpers::next_char(text, pos);
    return count;
}

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

// Measured after trimming, so " a " counts as 1 and is too short.
bool long_enough(const std::string& text) { return char_count(text_helpers::trim_white_space(text)) >= 2; }

SearchPreset preset_from_row(const store::Row& row) {
    std::string name = row.text(1);
    return SearchPreset{
        .id = row.text(0),
        .name = name,
        .query = row.text(2),
        .filters = filters_from_json(row.text(3)),
        .applyTooltip = "Apply " + name,
        .updateTooltip = "Overwrite " + name + " with current query",
        .deleteTooltip = "Delete " + name,
    };
}

}  // namespace

bool can_save_preset(const std::string& name, const std::string& query) {
    return long_enough(name) && long_enough(query);
}

// Finds a preset by id alone, whatever its book or mode, and throws not_found when there is none.
SearchPreset read_preset(store::Connection& connection, const std::string& preset_id) {
    auto preset = store::read_one(connection, "SELECT id,name,query,filters FROM search_preset WHERE id=?1",
                                  {preset_id}, preset_from_row);
    if (!preset) throw CoreError::not_found(preset_gone);
    return std::move(*preset);
}

std::vector<SearchPreset> search_presets(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return store::collect_rows(lock.connection(),
                               "SELECT id,name,query,filters FROM search_preset WHERE project_id=? AND "
                               "mode='keyword' ORDER BY created_at DESC,id DESC",
                               {book_id}, preset_from_row);
}

std::optional<SearchPreset> save_preset(store::Library& library, const std::string& book_id, const std::string& name,
                                        const std::string& query, const SearchFilters& filters) {
    if (!can_save_preset(name, query)) return std::nullopt;
    auto lock = library.lock();
    const std::string id = store::new_id();
    const int64_t now = store::now_ms();
    // ?6 fills both times, so a new preset starts with equal created_at and updated_at. The mode
    // is left to the table, while search_presets lists only keyword rows.
    store::execute(lock.connection(),
                   "INSERT INTO search_preset(id,project_id,name,query,filters,created_at,updated_at) "
                   "VALUES(?1,?2,?3,?4,?5,?6,?6)",
                   {id, book_id, trimmed(name), trimmed(query), filters_to_json(filters), now});
    return read_preset(lock.connection(), id);
}

SearchPreset update_preset(store::Library& library, const std::string& preset_id, const std::string& query,
                           const SearchFilters& filters) {
    if (!long_enough(query)) throw CoreError::refused("Type at least 2 characters");
    auto lock = library.lock();
    // An unknown id changes no row here; read_preset below then reports it as gone. created_at is
    // untouched, which keeps the preset's place in the list.
    store::execute(lock.connection(), "UPDATE search_preset SET query=?2,filters=?3,updated_at=?4 WHERE id=?1",
                   {preset_id, trimmed(query), filters_to_json(filters), store::now_ms()});
    return read_preset(lock.connection(), preset_id);
}

void delete_preset(store::Library& library, const std::string& preset_id) {
    auto lock = library.lock();
    store::execute(lock.connection(), "DELETE FROM search_preset WHERE id=?", {preset_id});
}

}  // namespace quenbar::search
