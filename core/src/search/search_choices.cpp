/*
 * Builds the chapter, status and act menus of one book from a single read of its chapters, in book
 * order, while the library lock is held.
 */
#include "search/search_choices.h"

#include <set>
#include <tuple>

#include "store/queries.h"

namespace quenbar::search {

SearchChoices scope_choices(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    store::project_summary(lock.connection(), book_id);
    const auto chapters =
        store::collect_rows(lock.connection(), "SELECT id,title,act FROM chapter WHERE project_id=? ORDER BY position",
                            {book_id}, [](const store::Row& row) {
                                return std::tuple(row.text(0), row.text(1), row.u32(2));
                            });

    SearchChoices choices;
    choices.chapters.push_back({"", "All chapters"});
    // Acts 1 to 3 are always offered, other acts only when a chapter is in one.
    std::set<uint32_t> acts{1, 2, 3};
    // The set drops repeats and sorts acts as numbers: chapters in acts 5, 2 and 5 give 1, 2, 3
    // and 5.
    for (const auto& [id, title, act] : chapters) {
        choices.chapters.push_back({id, title});
        acts.insert(act);
    }
    // These values are the words filters_from_json reads; one renamed here alone would be read
    // there as draft.
    choices.statuses = {{"", "Any status"}, {"draft", "Draft"}, {"writing", "Writing"}, {"revised", "Revised"},
                        {"final", "Final"}};
    choices.acts.push_back({"", "Any act"});
    for (uint32_t act : acts) choices.acts.push_back({std::to_string(act), "Act " + std::to_string(act)});
    return choices;
}

}  // namespace quenbar::search
