// A book's stage rows as the writer changes them, and the picker that offers screens
// for a row.

#include <algorithm>
#include <array>

#include "planning/screens.h"
#include "store/settings.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::screens {
namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Only known screens that need no writing AI ever show in a row or the picker.
bool shown(const std::string& id) {
    const ScreenEntry* entry = find_entry(id);
    return entry && !entry->requiresAi;
}

// One write transaction: the layout is stored again only when the change altered it.
template <class Change>
ScreenRow change_layout(store::Library& library, const std::string& book_id, Stage stage, Change change) {
    // The lock is held until the function returns, so the load, the change, the save and the row
    // handed back belong to one uninterrupted step.
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    auto layout = load_layout(connection, book_id);
    // The copy lets a change that returns early count as no change: the layout still equals it and
    // the setting is left alone.
    const auto before = layout;
    change(layout);
    // The value holds the lists of the whole book, so it is written whole; the other stages' lists
    // go back just as they were loaded.
    if (layout != before) store::set_setting(connection, "screens:" + book_id, layout_json(layout));
    transaction.commit();
    return stage_screens(layout, stage);
}

}  // namespace

ScreenRow stage_screen(store::Library& library, const std::string& book_id, Stage stage) {
    auto lock = library.lock();
    return stage_screens(load_layout(lock.connection(), book_id), stage);
}

ScreenPicker screen_picker(store::Library& library, const std::string& book_id, Stage stage,
                           const std::string& query) {
    // Only the read needs the lock. The layout is copied out in the inner block, and the catalogue
    // search below runs without holding the library.
    ScreenLayout layout;
    {
        auto lock = library.lock();
        layout = load_layout(lock.connection(), book_id);
    }
    // These are the raw ids of the row, or the defaults when the stage has no stored list, so
    // default screens show as pinned in a book that was never customised.
    const auto ids = screen_entry(layout, stage);
    const std::string trimmed(text_helpers::trim_white_space(query));
    const std::string wanted = text::to_lower(trimmed);
    // An empty query is found at position 0 of any text, so a blank search box lists the full
    // picker.
    const auto matches = [&](const std::string& text) {
        return text::to_lower(text).find(wanted) != std::string::npos;
    };

    ScreenPicker picker;
    static constexpr std::array sections{"Writing", "Outline", "Characters", "Analysis", "Publishing", "Manuscript"};
    for (const char* section : sections) {
        PickerSection found{.section = section, .groups = {}};
        for (const auto& entry : screen_catalog()) {
            // Sections come from the fixed list above; a catalogue entry under another section
            // name is not offered.
            if (entry.section != section || entry.requiresAi) continue;
            if (!matches(entry.label) && !matches(entry.group)) continue;
            // Entries of the group "Main" go under an empty heading, although a search for "main"
            // still matches them by their catalogue group.
            const std::string group = entry.group == "Main" ? "" : entry.group;
            auto target = std::find_if(found.groups.begin(), found.groups.end(),
                                       [&](const PickerGroup& g) { return g.group == group; });
            // A new group goes at the end, so groups stand in the order of their first match. The
            // insert may move the vector's storage, so target must take the iterator it returns.
            if (target == found.groups.end()) target = found.groups.insert(target, PickerGroup{group, {}});
            target->items.push_back(
                PickerItem{.id = entry.id, .label = entry.label, .pinned = contains(ids, entry.id)});
        }
        if (!found.groups.empty()) picker.sections.push_back(std::move(found));
    }
    if (picker.sections.empty()) picker.empty = "Nothing matches \u201c" + trimmed + "\u201d.";
    // Having a stored list is what counts, not its content: a list that equals the defaults still
    // offers the reset.
    if (layout.contains(stage_key(stage))) picker.reset = "Reset " + stage_label(stage) + " to its default screens";
    return picker;
}

ScreenRow toggle_screen(store::Library& library, const std::string& book_id, Stage stage,
                        const std::string& screen_id) {
    return change_layout(library, book_id, stage, [&](ScreenLayout& layout) {
        // For an unknown or AI screen the layout stays as it is, so nothing is written and the
        // caller gets the current row.
        if (!shown(screen_id)) return;
        // The first toggle turns the defaults into a stored list. Toggling "preview:" on an
        // untouched Prepare stage stores its other three default ids.
        auto ids = screen_entry(layout, stage);
        if (contains(ids, screen_id))
            std::erase(ids, screen_id);
        else
            ids.push_back(screen_id);
        layout[stage_key(stage)] = std::move(ids);
    });
}

// Both positions count shown screens only, as the writer sees the row. With ids A, h, B, C where h
// is hidden, moving 0 to 2 gives B, C, A, h.
ScreenRow move_screen(store::Library& library, const std::string& book_id, Stage stage, uint32_t from, uint32_t to) {
    return change_layout(library, book_id, stage, [&](ScreenLayout& layout) {
        // Each shown screen starts a slot; hidden ids travel with the screen before them.
        std::vector<std::string> leading;
        std::vector<std::vector<std::string>> slots;
        // screen_entry returns a copy, so the ids can be moved out of it while the layout itself
        // stays intact for the early return below.
        for (auto& id : screen_entry(layout, stage)) {
            if (shown(id))
                slots.push_back({std::move(id)});
            else
                (slots.empty() ? leading : slots.back()).push_back(std::move(id));
        }
        if (from == to || from >= slots.size() || to >= slots.size()) return;
        // The slot is taken out before it is put back, so the target is its final position. After
        // the erase the largest allowed value equals the size, which inserts at the end.
        auto slot = std::move(slots[from]);
        slots.erase(slots.begin() + from);
        slots.insert(slots.begin() + to, std::move(slot));
        // Hidden ids that stood before the first shown screen are already in leading and so stay
        // at the front of the row.
        for (auto& moved : slots) leading.insert(leading.end(), moved.begin(), moved.end());
        layout[stage_key(stage)] = std::move(leading);
    });
}

ScreenRow reset_stage(store::Library& library, const std::string& book_id, Stage stage) {
    // Erasing a stage without a stored list changes nothing, so resetting an untouched stage
    // writes nothing.
    return change_layout(library, book_id, stage, [&](ScreenLayout& layout) { layout.erase(stage_key(stage)); });
}

}  // namespace quenbar::screens
