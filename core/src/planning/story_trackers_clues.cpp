// The foreshadowing clues of a book, newest first, in its "__foreshadowing__" document.

#include "planning/story_trackers.h"

#include "localization/localization.h"
#include "store/chapter_titles.h"
#include "store/ids.h"
#include "store/queries.h"

namespace quenbar::story_trackers {
namespace {

using json = nlohmann::json;

// Used for both the load in foreshadowing_view and the writes below, so reads and edits meet in
// one document. Changing the text would leave clues already saved under the old name out of the
// board.
constexpr const char* document_name = "__foreshadowing__";

// Any stored text other than "partial" or "paid" counts as pending, so an unknown word still gives
// the clue a place in the counts and filters instead of failing the whole board.
PayoffStatus read_status(const json& item) {
    const std::string stored = text_member(item, "payoffStatus");
    if (stored == "partial") return PayoffStatus::partial;
    if (stored == "paid") return PayoffStatus::paid;
    return PayoffStatus::pending;
}

// The reverse of read_status: the words here must stay the ones it compares with, or an edited
// status would read back as pending. Pending leaves the switch by break and shares the final
// return.
const char* status_key(PayoffStatus status) {
    switch (status) {
        case PayoffStatus::partial: return "partial";
        case PayoffStatus::paid: return "paid";
        case PayoffStatus::pending: break;
    }
    return "pending";
}

const char* status_label(PayoffStatus status) {
    switch (status) {
        case PayoffStatus::partial: return "Partial";
        case PayoffStatus::paid: return "Paid off";
        case PayoffStatus::pending: break;
    }
    return "Pending";
}

Tone status_tone(PayoffStatus status) {
    switch (status) {
        case PayoffStatus::partial: return Tone::info;
        case PayoffStatus::paid: return Tone::success;
        case PayoffStatus::pending: break;
    }
    return Tone::warning;
}

// Returns copies, so the result outlives the document it came from; foreshadowing_view passes in a
// temporary that is gone by the next statement. A document that is no object, or whose "items" is
// absent or no array, gives an empty list.
std::vector<json> items_of(const json& document) {
    const auto found = document.is_object() ? document.find("items") : document.end();
    if (!document.is_object() || found == document.end() || !found->is_array()) return {};
    return std::vector<json>(found->begin(), found->end());
}

// The separator depends on whether anything has been written yet, not on the position: {"", "a",
// "b"} gives "a, b", while {"a", "", "b"} gives "a, , b".
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& text : texts) out += (out.empty() ? "" : ", ") + text;
    return out;
}

// For edits that need nothing from the database first: the third slot, which add_clue fills with a
// chapter lookup, stays empty here.
void change(store::Library& library, const std::string& book_id, std::function<void(json&)> edit) {
    change_tracker(library, book_id, {document_name, store::Transaction::Kind::Immediate, {}, std::move(edit)});
}

}  // namespace

// Works as a resumable search: the caller owns the iterator and passes it back until nullopt
// comes. With statuses pending, paid, pending and the filter paid, the first call skips index 0,
// returns index 1 and leaves next at 2; the second runs to the end and returns nullopt. The vector
// must not change between calls, as that could invalidate both iterators.
std::optional<ClueItem> next_clue_item(std::vector<json>::const_iterator& next, std::vector<json>::const_iterator end,
                                       const std::optional<PayoffStatus>& filter) {
    for (; next != end; ++next) {
        const json& item = *next;
        const PayoffStatus status = read_status(item);
        if (filter && *filter != status) continue;
        // The return below skips the loop's own increment, so without this step each call would
        // hand out the same clue again and the caller's loop would not end. item stays valid
        // because it refers to the element, not to the iterator.
        ++next;
        ClueItem clue{.id = text_member(item, "id"), .clue = text_member(item, "clue"),
                      .chapter = text_member(item, "chapter"), .status = status, .statusLabel = status_label(status)};
        clue.statusTooltip = "Status: " + clue.statusLabel + " \u2014 click to cycle";
        clue.statusTone = status_tone(status);
        clue.payoffChapter = text_member(item, "payoffChapter");
        clue.payoffNote = text_member(item, "payoffNote");
        clue.tagsText = joined(text_elements(item, "tags"));
        // The payoff chapter can stay stored after a clue is cycled back to pending, so the arrow
        // label needs the paid status as well as a chapter name.
        if (status == PayoffStatus::paid && !clue.payoffChapter.empty()) clue.paidLabel = "\u2192 " + clue.payoffChapter;
        return clue;
    }
    return std::nullopt;
}

// The filter narrows only board.clues; the counts and the "All" label cover the whole list. The
// lock is held to the end because the chapter titles are read through the same connection after
// the clues.
ForeshadowingBoard foreshadowing_view(store::Library& library, const std::string& book_id,
                                      const std::optional<PayoffStatus>& filter) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const auto items = items_of(load_tracker_entry(connection, book_id, document_name));
    size_t counts[3] = {0, 0, 0};
    // The slot is the enum value minus one, so the three statuses must be numbered 1 to 3. A
    // status numbered 0 or 4 would index outside counts.
    for (const auto& item : items) ++counts[static_cast<int>(read_status(item)) - 1];
    ForeshadowingBoard board;
    board.filters.push_back(ClueFilter{.status = std::nullopt,
                                       .label = "All (" + localization::format_count(items.size()) + ")",
                                       .selected = !filter});
    // An empty filter equals none of the three statuses, so then only "All" is selected; otherwise
    // only the matching entry is.
    for (const PayoffStatus status : {PayoffStatus::pending, PayoffStatus::partial, PayoffStatus::paid})
        board.filters.push_back(ClueFilter{
            .status = status,
            .label = std::string(status_label(status)) + " (" +
                     localization::format_count(counts[static_cast<int>(status) - 1]) + ")",
            .selected = filter == status});
    auto next = items.cbegin();
    while (auto clue = next_clue_item(next, items.cend(), filter)) board.clues.push_back(std::move(*clue));
    board.chapterTitles = store::chapter_title_list(connection, book_id);
    // Taken from the unfiltered items, so it stays true when the filter leaves board.clues empty.
    board.any = !items.empty();
    return board;
}

// The id is made before the edit so that the stored clue and the returned value agree. The first
// callback fills first_title and the second uses it, so they must run in that order, and both must
// run before change_tracker returns because they capture locals by reference.
std::string add_clue(store::Library& library, const std::string& book_id) {
    const std::string id = store::new_id();
    std::string first_title;
    change_tracker(library, book_id,
                   {document_name, store::Transaction::Kind::Immediate,
                    [&](store::Connection& connection) {
                        // A book without chapters leaves first_title empty, and the clue then
                        // starts with an empty chapter.
                        const auto titles = store::chapter_title_list(connection, book_id);
                        if (!titles.empty()) first_title = titles.front();
                    },
                    [&](json& document) {
                        auto& items = array_member(document, "items");
                        // Inserting at the front is what keeps the list newest first; nothing
                        // sorts it when it is read.
                        items.insert(items.begin(), json{{"id", id},
                                                         {"clue", ""},
                                                         {"chapter", first_title},
                                                         {"payoffStatus", "pending"},
                                                         {"payoffChapter", ""},
                                                         {"payoffNote", ""},
                                                         {"tags", json::array()}});
                    }});
    return id;
}

// The variant in edit holds one case, so one call changes one field and leaves the rest of the
// clue as stored. The final else takes tags, so a new case needs its own branch above it.
void edit_clue(store::Library& library, const std::string& book_id, const std::string& clue_id, const ClueEdit& edit) {
    change(library, book_id, [&](json& document) {
        json& clue = find_item_by_id(document["items"], clue_id);
        std::visit(
            [&](const auto& value) {
                using Case = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Case, ClueEdit::clue>) clue["clue"] = value.value;
                else if constexpr (std::is_same_v<Case, ClueEdit::chapter>) clue["chapter"] = value.value;
                else if constexpr (std::is_same_v<Case, ClueEdit::status>) clue["payoffStatus"] = status_key(value.status);
                else if constexpr (std::is_same_v<Case, ClueEdit::payoffChapter>) clue["payoffChapter"] = value.value;
                else if constexpr (std::is_same_v<Case, ClueEdit::payoffNote>) clue["payoffNote"] = value.value;
                else clue["tags"] = tags_from_text(value.text);
            },
            edit.value);
    });
}

// Takes no target status but steps the stored one: pending to partial, partial to paid, paid to
// pending. Unknown text goes to partial, in line with read_status showing it as pending.
void set_payoff_status(store::Library& library, const std::string& book_id, const std::string& clue_id) {
    change(library, book_id, [&](json& document) {
        json& clue = find_item_by_id(document["items"], clue_id);
        const std::string stored = text_member(clue, "payoffStatus");
        clue["payoffStatus"] = stored == "partial" ? "paid" : stored == "paid" ? "pending" : "partial";
    });
}

// Removes every item with the id, so duplicates go together. An id that matches nothing keeps all
// items and raises no error in this edit.
void delete_clue(store::Library& library, const std::string& book_id, const std::string& clue_id) {
    change(library, book_id, [&](json& document) {
        auto& items = array_member(document, "items");
        json kept = json::array();
        for (auto& item : items)
            if (!has_id(item, clue_id)) kept.push_back(std::move(item));
        // The loop has moved the kept items out, leaving nulls in the old array, so this
        // assignment is needed to put them back.
        items = std::move(kept);
    });
}

}  // namespace quenbar::story_trackers
