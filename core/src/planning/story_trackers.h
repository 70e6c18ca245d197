#pragma once
// The story trackers of a book: the beat sheet, the foreshadowing clues and the
// themes, and the one way every tracker document (these three, the relation map and
// the chapter trackers) is loaded, changed and saved.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::story_trackers {

inline constexpr const char* item_gone = "That item is no longer in this book.";
inline constexpr const char* unreadable = "The saved planning data could not be read.";

// JSON equality of tracker documents: an integer never equals a fraction, texts
// compare byte for byte.
bool same_json(const nlohmann::json& a, const nlohmann::json& b);

// The named document of the book; fails for a missing book, gives {} without a row.
nlohmann::json load_tracker_entry(store::Connection& connection, const std::string& book_id, const std::string& name);

// Writes the changed document unless it equals the loaded one: into the row, or a
// new world_rule row under the reserved name when `row_id` is the new id.
void save_tracker_entry(store::Connection& connection, const std::string& book_id, const std::string& name,
                        const std::string& row_id, bool row_exists, const nlohmann::json& loaded,
                        const nlohmann::json& changed);

struct TrackerChange {
    std::string name;
    store::Transaction::Kind kind = store::Transaction::Kind::Immediate;
    // Runs first inside the transaction, before the book is looked up.
    std::function<void(store::Connection&)> checks;
    // Changes the document in place; it is always an object here.
    std::function<void(nlohmann::json&)> change;
};

// One tracker change under the lock in one transaction; a failure writes nothing.
void change_tracker(store::Library& library, const std::string& book_id, const TrackerChange& change);

// The refusal for valid JSON of the wrong kind where a change must write.
[[noreturn]] void refuse_unreadable();
// The member as an object, created when missing; refuses another kind.
nlohmann::json& object_member(nlohmann::json& object, const std::string& key);
// The member as an array, replaced by an empty one when missing or another kind.
nlohmann::json& array_member(nlohmann::json& object, const char* key);
// The string member, else "".
std::string text_member(const nlohmann::json& object, const char* key);
// The string elements of the array member, in order.
std::vector<std::string> text_elements(const nlohmann::json& object, const char* key);

// Whether the element is an object whose "id" is this text.
bool has_id(const nlohmann::json& element, const std::string& id);
// The first object element of the list whose "id" is the id; a list of another kind
// is first replaced by an empty one.
nlohmann::json& find_item_by_id(nlohmann::json& list, const std::string& id);
// Comma-separated text as trimmed, non-empty pieces, order and duplicates kept.
nlohmann::json tags_from_text(std::string_view text);
// The chosen beat template: a JSON integer in range, else 0.
uint32_t template_index(const nlohmann::json& beat_sheet);
// The next item of the walk that passes the filter, consuming those it skips.
std::optional<ClueItem> next_clue_item(std::vector<nlohmann::json>::const_iterator& next,
                                       std::vector<nlohmann::json>::const_iterator end,
                                       const std::optional<PayoffStatus>& filter);
ThemeItem theme_item(const nlohmann::json& theme, size_t position);

BeatSheet beat_sheet_view(store::Library& library, const std::string& book_id);
void set_beat_template(store::Library& library, const std::string& book_id, uint32_t index);
void set_beat_note(store::Library& library, const std::string& book_id, const std::string& beat,
                   const std::string& note);
void update_beat_sheet(store::Library& library, const std::string& book_id);
void set_chapter_beat(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                      const std::string& text, BeatField field);

ForeshadowingBoard foreshadowing_view(store::Library& library, const std::string& book_id,
                                      const std::optional<PayoffStatus>& filter);
std::string add_clue(store::Library& library, const std::string& book_id);
void edit_clue(store::Library& library, const std::string& book_id, const std::string& clue_id, const ClueEdit& edit);
void set_payoff_status(store::Library& library, const std::string& book_id, const std::string& clue_id);
void delete_clue(store::Library& library, const std::string& book_id, const std::string& clue_id);

ThemeBoard themes_view(store::Library& library, const std::string& book_id);
std::string add_theme(store::Library& library, const std::string& book_id);
void edit_theme(store::Library& library, const std::string& book_id, const std::string& theme_id,
                const ThemeEdit& edit);
void delete_theme(store::Library& library, const std::string& book_id, const std::string& theme_id);

}  // namespace quenbar::story_trackers
