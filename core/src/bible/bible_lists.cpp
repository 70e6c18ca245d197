/*
 * Turns the stored entries of a book into display records: filtered groups, dock cards and a
 * single fact card. Each reader copies the entries out under the library lock and releases it
 * before searching, so the text work never holds up other users of the library. Searches compare
 * lowercased text, and an empty needle is found in every text, so a blank search lets all entries
 * through. The folded flag is a setting kept per book, written by one function and read back
 * together with the grouped list.
 */
#include "bible/bible_lists.h"

#include <array>

#include "bible/bible.h"
#include "bible/mentions.h"
#include "store/queries.h"
#include "store/settings.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::bible {
namespace {

// Fixes the order of both the filters and the groups; a type left out here would appear in
// neither.
constexpr std::array<EntryType, 5> kTypeOrder{EntryType::character, EntryType::location, EntryType::worldRule,
                                              EntryType::plotThread, EntryType::item};
constexpr uint32_t kLongestSelection = 60;

std::string needle_of(const std::string& search) { return text::to_lower(text_helpers::trim_white_space(search)); }

std::string folded_key(const std::string& book_id) { return "bible_folded:" + book_id; }

bool contains(const std::string& text, const std::string& needle) {
    return text::to_lower(text).find(needle) != std::string::npos;
}

bool blank(std::string_view text) { return text_helpers::trim_white_space(text).empty(); }

// Takes the first text that is not blank, trying the preferred keys in this order. Values that are
// not strings are passed over, and the text is returned untrimmed.
std::optional<std::string> summary_of(const nlohmann::json& data) {
    if (!data.is_object()) return std::nullopt;
    for (const char* key : {"notes", "description", "personality", "role", "summary", "appearance"}) {
        const auto found = data.find(key);
        if (found != data.end() && found->is_string() && !blank(found->get<std::string>()))
            return found->get<std::string>();
    }
    // Falls back to the other members; nlohmann's default object keeps its keys sorted, so the
    // choice does not depend on the order they were added.
    for (const auto& [key, value] : data.items())
        if (value.is_string() && !blank(value.get<std::string>())) return value.get<std::string>();
    return std::nullopt;
}

FactCard card_of(const StoredEntry& entry) {
    const BibleEntry record = entry_record(entry);
    FactCard card{.entryId = entry.id,
                  .name = entry.name,
                  .typeLabel = type_info(entry.type).singular,
                  .footer = "From the story bible · select any name you've recorded"};
    for (const auto& field : record.fields) {
        // The card holds at most three rows; blank fields are passed over without using one up.
        if (card.rows.size() == 3) break;
        if (!blank(field.value)) card.rows.push_back(FactRow{field.info.label, field.value});
    }
    return card;
}

}  // namespace

BibleList bible_sections(store::Library& library, const std::string& book_id, const std::optional<EntryType>& filter,
                         const std::string& search) {
    const std::string needle = needle_of(search);
    std::vector<StoredEntry> entries;
    std::optional<std::string> folded;
    {
        auto lock = library.lock();
        entries = list_entries(lock.connection(), book_id);
        folded = store::get_setting(lock.connection(), folded_key(book_id));
    }
    BibleList list;
    list.filters.push_back(TypeFilter{.entryType = std::nullopt, .label = "All", .tooltip = "All",
                                      .selected = !filter.has_value()});
    for (EntryType type : kTypeOrder) {
        size_t count = 0;
        // Counts every entry of the type, whatever the filter and search, so the numbers stay put
        // while the user types.
        for (const auto& entry : entries) count += entry.type == type ? 1 : 0;
        list.filters.push_back(TypeFilter{.entryType = type,
                                          .label = std::to_string(count),
                                          .tooltip = type_info(type).label,
                                          .selected = filter == type});
    }
    for (EntryType type : kTypeOrder) {
        // A filter drops the other groups altogether, while a search that matches nothing still
        // leaves the group in the list with its empty text.
        if (filter && *filter != type) continue;
        const std::string label = type_info(type).label;
        BibleGroup group{.entryType = type, .label = label};
        for (const auto& entry : entries) {
            if (entry.type != type) continue;
            if (contains(entry.name, needle) || fields_contain(needle, entry.data))
                group.rows.push_back(BibleRow{entry.id, entry.name});
        }
        if (group.rows.empty()) group.empty = "No " + text::to_lower(label) + " yet";
        list.groups.push_back(std::move(group));
    }
    list.addTypes = {EntryType::character, EntryType::location, EntryType::worldRule};
    // A book without the setting compares unequal to "1" and so shows as unfolded.
    list.folded = folded == "1";
    return list;
}

DockBible entry_cards(store::Library& library, const std::string& book_id, const std::string& search) {
    const std::string needle = needle_of(search);
    std::vector<StoredEntry> entries;
    {
        auto lock = library.lock();
        entries = list_entries(lock.connection(), book_id);
    }
    DockBible dock;
    for (const auto& entry : entries) {
        auto summary = summary_of(entry.data);
        // Only the name and the one summary shown on the card are searched, not the other fields
        // as in bible_sections.
        if (!contains(entry.name, needle) && !(summary && contains(*summary, needle))) continue;
        dock.rows.push_back(DockEntry{entry.id, entry.name, type_info(entry.type).singular, std::move(summary)});
    }
    if (dock.rows.empty())
        dock.empty = blank(search) ? "Add entries in the Story bible to see them here." : "Nothing matches.";
    return dock;
}

std::optional<FactCard> entries_in_text(store::Library& library, const std::string& book_id,
                                        const std::string& selected) {
    const std::string text(text_helpers::trim_white_space(selected));
    if (text.empty() || text_helpers::utf16_length(text) > kLongestSelection) return std::nullopt;
    std::vector<StoredEntry> entries;
    {
        auto lock = library.lock();
        entries = list_entries(lock.connection(), book_id);
    }
    const std::string lowered = text::to_lower(text);
    // Whole names and aliases are tried across all entries before any partial match. With "Ann
    // Lee" listed before "Lee", selecting "lee" therefore opens "Lee".
    for (const auto& entry : entries) {
        bool found = text::to_lower(text_helpers::trim_white_space(entry.name)) == lowered;
        for (const auto& alias : alias_pieces(aliases_text(entry.data))) found = found || text::to_lower(alias) == lowered;
        if (found) return card_of(entry);
    }
    // Here the roles turn round: the selection becomes the pattern and each entry's name the text,
    // so selecting "Ann" finds "Ann Lee". The first entry in list order wins, and aliases are not
    // searched.
    const auto names = mentions::sorted_names(text, "");
    for (const auto& entry : entries)
        if (!match_names(names, entry.name).empty()) return card_of(entry);
    return std::nullopt;
}

void set_folded(store::Library& library, const std::string& book_id, bool folded) {
    auto lock = library.lock();
    store::project_summary(lock.connection(), book_id);
    store::set_setting(lock.connection(), folded_key(book_id), folded ? "1" : "0");
}

}  // namespace quenbar::bible
