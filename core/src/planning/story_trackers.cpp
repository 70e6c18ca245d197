/*
 * Loads, compares and rewrites tracker documents, JSON objects that each live in the data of one
 * named story bible entry. change_tracker is the path for changes: under the lock and in one
 * transaction it runs the checks, loads the entry, edits a copy and passes both versions to
 * save_tracker_entry, which writes only when same_json finds a difference. The small helpers below
 * serve the edits and the views. Those that only read give an empty value for data of the wrong
 * kind, while object_member and find_item_by_id throw, which ends a change before its commit.
 */
#include "planning/story_trackers.h"

#include "bible/bible.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text_helpers.h"
#include "planning/tracker_options.h"

namespace quenbar::story_trackers {
namespace {

using json = nlohmann::json;

bool is_integer(const json& value) { return value.is_number_integer(); }

}  // namespace

bool same_json(const json& a, const json& b) {
    // The library keeps signed and unsigned integers as different types, and a parsed 3 is
    // unsigned while one set from an int is signed. Integers are therefore compared by value
    // before the type test below.
    if (is_integer(a) || is_integer(b)) {
        if (!is_integer(a) || !is_integer(b)) return false;
        if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<uint64_t>() == b.get<uint64_t>();
        // The sign is tested first because -1 converted to uint64_t would equal
        // 18446744073709551615.
        if (a.is_number_unsigned()) return b.get<int64_t>() >= 0 && a.get<uint64_t>() == b.get<uint64_t>();
        if (b.is_number_unsigned()) return a.get<int64_t>() >= 0 && a.get<uint64_t>() == b.get<uint64_t>();
        return a.get<int64_t>() == b.get<int64_t>();
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::array:
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!same_json(a[i], b[i])) return false;
            return true;
        case json::value_t::object: {
            if (a.size() != b.size()) return false;
            // Objects iterate in key order, so walking both side by side compares them whatever
            // order their members were added in.
            for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
                if (x.key() != y.key() || !same_json(x.value(), y.value())) return false;
            return true;
        }
        case json::value_t::number_float:
            return a.get<double>() == b.get<double>();
        default:
            return a == b;
    }
}

json load_tracker_entry(store::Connection& connection, const std::string& book_id, const std::string& name) {
    // Throws for a missing book, so an empty object from here means that the book exists but has
    // no such entry.
    store::project_summary(connection, book_id);
    auto entry = bible::load_entry_by_name(connection, book_id, name);
    return entry ? std::move(entry->data) : json::object();
}

void save_tracker_entry(store::Connection& connection, const std::string& book_id, const std::string& name,
                        const std::string& row_id, bool row_exists, const json& loaded, const json& changed) {
    // An edit that changes nothing also leaves updated_at as it was.
    if (same_json(loaded, changed)) return;
    // dump throws on text that is not UTF-8, and it does so before either statement runs.
    const std::string text = changed.dump();
    const int64_t now = store::now_ms();
    // An update touches only the data and updated_at. A new row takes the same time for created_at
    // and updated_at, both bound to ?5.
    if (row_exists)
        store::execute(connection, store::Cached{"UPDATE story_bible_entry SET data=?2,updated_at=?3 WHERE id=?1"},
                       {row_id, text, now});
    else
        store::execute(connection,
                       store::Cached{"INSERT INTO story_bible_entry(id,project_id,type,name,data,created_at,updated_at) "
                                     "VALUES(?1,?2,'world_rule',?3,?4,?5,?5)"},
                       {row_id, book_id, name, text, now});
}

void change_tracker(store::Library& library, const std::string& book_id, const TrackerChange& change) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, change.kind);
    // A check that throws does so before the book lookup, so its error is the one the caller sees
    // when both would fail.
    if (change.checks) change.checks(connection);
    store::project_summary(connection, book_id);
    auto entry = bible::load_entry_by_name(connection, book_id, change.name);
    const bool exists = entry.has_value();
    const std::string row_id = exists ? entry->id : store::new_id();
    const json loaded = exists ? std::move(entry->data) : json::object();
    // An existing entry whose data is an array or a text is refused here instead of being
    // overwritten by the edit.
    if (!loaded.is_object()) refuse_unreadable();
    // The edit works on a copy, since the save needs the loaded version to tell whether anything
    // changed.
    json changed = loaded;
    change.change(changed);
    save_tracker_entry(connection, book_id, change.name, row_id, exists, loaded, changed);
    transaction.commit();
}

void refuse_unreadable() { throw CoreError::storage(unreadable); }

json& object_member(json& object, const std::string& key) {
    // The subscript adds a missing key as null, so a missing member and a stored null both become
    // an empty object. Any other kind may hold data and is refused.
    auto& member = object[key];
    if (member.is_null()) member = json::object();
    if (!member.is_object()) refuse_unreadable();
    return member;
}

json& array_member(json& object, const char* key) {
    auto& member = object[key];
    if (!member.is_array()) member = json::array();
    return member;
}

std::string text_member(const json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> text_elements(const json& object, const char* key) {
    std::vector<std::string> out;
    if (!object.is_object()) return out;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) return out;
    // Elements that are not strings are skipped, so positions in the result can differ from those
    // in the stored array.
    for (const auto& element : *found)
        if (element.is_string()) out.push_back(element.get<std::string>());
    return out;
}

bool has_id(const json& element, const std::string& id) {
    if (!element.is_object()) return false;
    const auto found = element.find("id");
    return found != element.end() && found->is_string() && found->get_ref<const std::string&>() == id;
}

json& find_item_by_id(json& list, const std::string& id) {
    if (!list.is_array()) list = json::array();
    for (auto& element : list)
        if (has_id(element, id)) return element;
    // Also reached when the list was of another kind and has just been emptied; inside
    // change_tracker the throw discards that replacement with the edited copy.
    throw CoreError::not_found(item_gone);
}

json tags_from_text(std::string_view text) {
    json tags = json::array();
    size_t start = 0;
    // The start may equal the size, as after the comma in "a,": that last piece is empty and
    // dropped. The text "a, ,b" gives the pieces "a", a blank and "b", and the blank one is
    // dropped after trimming.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string_view::npos ? text.size() : comma;
        const auto piece = text_helpers::trim_white_space(text.substr(start, end - start));
        if (!piece.empty()) tags.push_back(std::string(piece));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return tags;
}

uint32_t template_index(const json& beat_sheet) {
    if (!beat_sheet.is_object()) return 0;
    const auto found = beat_sheet.find("templateIdx");
    if (found == beat_sheet.end() || !found->is_number_integer()) return 0;
    // A negative number must be caught before the conversion to uint64_t, which would turn it into
    // a huge index.
    if (found->is_number_integer() && !found->is_number_unsigned() && found->get<int64_t>() < 0) return 0;
    const uint64_t index = found->get<uint64_t>();
    // The result is 0 even when there are no templates, so a caller must test for an empty list
    // before indexing with it.
    return index < tracker_options::templates().size() ? static_cast<uint32_t>(index) : 0;
}

}  // namespace quenbar::story_trackers
