// What the three chapter trackers share: the chapter's element of a document and
// the edit transaction with its chapter check.

#include "planning/chapter_trackers.h"

#include "store/queries.h"
#include "planning/story_trackers.h"

namespace quenbar::chapter_trackers {

using json = nlohmann::json;

namespace {

// The string test must precede get_ref, which throws on a value of another type. Malformed
// elements therefore just fail to match.
bool belongs_to(const json& element, const char* key, const std::string& chapter_id) {
    if (!element.is_object()) return false;
    const auto found = element.find(key);
    return found != element.end() && found->is_string() && found->get_ref<const std::string&>() == chapter_id;
}

}  // namespace

// The chapter check travels with the edit, and throws chapter_gone if the chapter is not in this
// book. `change` is moved on and so is used up here.
void change_for_chapter(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                        const char* name, std::function<void(json&)> change) {
    story_trackers::change_tracker(
        library, book_id,
        {name, store::Transaction::Kind::Immediate,
         [&](store::Connection& connection) {
             if (!store::chapter_in_book(connection, chapter_id, book_id)) throw CoreError::not_found(store::chapter_gone);
         },
         std::move(change)});
}

// For reading: takes the whole document and returns null if the list is missing or not an array.
// The first match wins, and the pointer refers into `document`.
const json* chapter_element(const json& document, const char* list, const char* key, const std::string& chapter_id) {
    if (!document.is_object()) return nullptr;
    const auto found = document.find(list);
    if (found == document.end() || !found->is_array()) return nullptr;
    for (const auto& element : *found)
        if (belongs_to(element, key, chapter_id)) return &element;
    return nullptr;
}

// For editing: takes the list itself. Adding to or removing from the list can invalidate the
// returned pointer, so finish with it first.
json* chapter_element(json& list, const char* key, const std::string& chapter_id) {
    for (auto& element : list)
        if (belongs_to(element, key, chapter_id)) return &element;
    return nullptr;
}

}  // namespace quenbar::chapter_trackers
