/*
 * Makes an independent copy of a book document by giving the book and every item a new id and
 * moving all references along. It works in passes: first it assigns the ids and records old
 * against new, then it renames the link columns, and last the ids inside JSON-valued members. The
 * input is left untouched and is expected to have passed validation.
 */
#include "account/cloud/cloud_library.h"

#include <map>

#include "store/ids.h"

namespace quenbar::cloud_library {

namespace {

using Renames = std::map<std::string, std::string>;

// Trackers and matrix fields name chapters inside their JSON; a copy keeps pointing
// at the original's chapters unless those names move with the ids.
nlohmann::json renamed_inside(const nlohmann::json& value, const Renames& renames) {
    // Only a string that is an id as a whole is replaced; an id inside a longer text stays.
    if (value.is_string()) {
        const auto found = renames.find(value.get_ref<const std::string&>());
        return found == renames.end() ? value : nlohmann::json(found->second);
    }
    if (value.is_array()) {
        auto out = nlohmann::json::array();
        for (const auto& element : value) out.push_back(renamed_inside(element, renames));
        return out;
    }
    if (value.is_object()) {
        auto out = nlohmann::json::object();
        // Keys are renamed as well as values, for objects that are keyed by an item's id.
        for (const auto& [key, member] : value.items()) {
            const auto found = renames.find(key);
            out[found == renames.end() ? key : found->second] = renamed_inside(member, renames);
        }
        return out;
    }
    return value;
}

// Plain text columns are skipped, so a title that happens to equal an id is kept. The contains
// test matters for an absent revision plan, which operator[] would otherwise add as null.
void rename_json_members(nlohmann::json& item, std::span<const cloud_document::Column> columns, const Renames& renames) {
    for (const auto& column : columns)
        if (cloud_document::is_json_kind(column.kind) && item.contains(column.key))
            item[column.key] = renamed_inside(item[column.key], renames);
}

}  // namespace

nlohmann::json renamed_copy(const nlohmann::json& document) {
    nlohmann::json copy = document;
    const auto all = cloud_document::collections();
    std::vector<Renames> per_collection(all.size());
    // Any old id found inside JSON text; where one id names items of two collections,
    // the earlier collection (chapters first) wins.
    Renames anywhere;

    auto& project = copy["project"];
    const std::string new_book = store::new_id();
    // emplace never replaces an entry, so the book's own id, entered first, wins over any item
    // with the same id.
    anywhere.emplace(project.at("id").get<std::string>(), new_book);
    project["id"] = new_book;
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (auto& item : copy[all[i].key]) {
            std::string fresh = store::new_id();
            const std::string old = item.at("id").get<std::string>();
            per_collection[i].emplace(old, fresh);
            anywhere.emplace(old, fresh);
            item["id"] = std::move(fresh);
        }
    }
    // Uses the map of the target collection, not the shared one: if a chapter and a thread are
    // both "a", a threadId of "a" gets the thread's new id. Null links stay null.
    for (const auto& link : cloud_document::links()) {
        for (auto& item : copy[all[link.from].key]) {
            auto& target = item[link.key];
            if (target.is_string()) target = per_collection[link.to].at(target.get<std::string>());
        }
    }
    // Has to wait until every id is in the map, since JSON in one item may name an item of a later
    // collection.
    rename_json_members(project, cloud_document::book_columns(), anywhere);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (auto& item : copy[all[i].key]) rename_json_members(item, all[i].columns, anywhere);
    return copy;
}

}  // namespace quenbar::cloud_library
