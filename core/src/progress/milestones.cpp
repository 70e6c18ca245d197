/*
 * Chooses at most one offer to show for a book and records when one has been dismissed.
 * milestone_offer reads the book's phase, words and chapter count, walks a fixed table from the
 * top and returns the first entry reached and not yet settled. mark_milestone_seen writes the
 * setting which that walk looks for, so the next call can move on to a later entry.
 */
#include "progress/milestones.h"

#include <algorithm>
#include <cstdint>

#include "store/core_error.h"
#include "store/connection.h"
#include "store/settings.h"
#include "localization/localization.h"

namespace quenbar::milestones {
namespace {

// Only chapters with words are counted here, because the query joins no others. A book without a
// phase leaves it unset, which equals no phase name.
struct Totals {
    std::optional<std::string> phase;
    int64_t words = 0;
    int64_t chapters = 0;
};

// Holds only pointers to literals and to a captureless function, so that the table can be
// constexpr.
struct Milestone {
    const char* id;
    bool (*reached)(const Totals&);
    const char* title;
    const char* body;
    const char* action;
    const char* screen;
};

constexpr const char* continuity_screen = "analysis:ai-continuity";

// The order is the priority. A book of 60000 words in five chapters is offered words_50k first,
// then words_25k, chapters_5, chapters_3 and guardian_nudge as each is settled; words_1k is passed
// over, as it wants fewer than three chapters. The ids become part of stored keys, so renaming one
// would bring its dismissed offers back.
constexpr Milestone table[] = {
    {"manuscript_finished", [](const Totals& t) { return t.phase == "finished" && t.words >= 1000; },
     "Your manuscript is finished.", "Draft a logline, synopsis and pitch from your book.", "Build the pitch kit",
     "publishing:pitch"},
    {"words_50k", [](const Totals& t) { return t.words >= 50000; }, "50,000 words. That is a novel.",
     "Review structure, pacing and character across the manuscript.", "Check manuscript health",
     "analysis:manuscript-health"},
    {"words_25k", [](const Totals& t) { return t.words >= 25000; }, "25,000 words in.",
     "See how the first part of the book is holding together.", "Check manuscript health",
     "analysis:manuscript-health"},
    {"chapters_5", [](const Totals& t) { return t.chapters >= 5; }, "Five chapters down.",
     "See where tension builds and where the pace slows.", "See your pacing", "analysis:ai-pacing"},
    {"chapters_3", [](const Totals& t) { return t.chapters >= 3; }, "Three chapters in.",
     "Compare character details and events across chapters.", "Run the Vididodova Vazuzovi", continuity_screen},
    {"words_1k", [](const Totals& t) { return t.chapters < 3 && t.words >= 1000; }, "Your first thousand words.",
     "Check the details your story has established so far.", "Open the Vididodova Vazuzovi", continuity_screen},
    {"guardian_nudge", [](const Totals& t) { return t.words >= 500; }, "Check your draft for continuity",
     "Review character details and events side by side with their source passages.", "Open the Vididodova Vazuzovi",
     continuity_screen},
};

// Writing and checking both build the key here and so cannot drift apart. The id words_1k and the
// book b1 give "milestone.words_1k:b1".
std::string seen_key(std::string_view id, const std::string& book_id) {
    return "milestone." + std::string(id) + ":" + book_id;
}

}  // namespace

std::optional<ManuscriptOffer> milestone_offer(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // The word_count test belongs in the join. In the WHERE clause it would remove the only row of
    // a book with no written chapter, and the book would seem not to exist. As it stands such a
    // book gives one row, with COALESCE turning the empty sum into 0.
    const auto totals = store::read_one(
        connection,
        "SELECT p.phase, COALESCE(SUM(c.word_count),0), COUNT(c.id) FROM project p LEFT JOIN chapter c ON "
        "c.project_id=p.id AND c.word_count>0 WHERE p.id=?1 GROUP BY p.id",
        {book_id}, [](const store::Row& row) { return Totals{row.optional_text(0), row.integer(1), row.integer(2)}; });
    if (!totals) throw error_from_database_value("no book " + book_id);
    for (const auto& milestone : table) {
        if (!milestone.reached(*totals)) continue;
        // Settled means that either key exists, whatever its value. Since the report key depends
        // on the screen, one stored report settles every milestone that leads there: a
        // manuscript-health report ends both words_50k and words_25k. EXISTS always returns one
        // row, so the result can be dereferenced.
        const bool done = *store::read_one(connection, "SELECT EXISTS(SELECT 1 FROM app_setting WHERE key IN (?1,?2))",
                                           {seen_key(milestone.id, book_id),
                                            "ai.report." + std::string(milestone.screen) + ":" + book_id},
                                           [](const store::Row& row) { return row.flag(0); });
        if (!done)
            return ManuscriptOffer{.id = milestone.id,
                                   .title = milestone.title,
                                   .body = milestone.body,
                                   .action = milestone.action,
                                   .screenId = milestone.screen};
    }
    return std::nullopt;
}

void mark_milestone_seen(store::Library& library, const std::string& book_id, const std::string& milestone_id) {
    // Checked before the lock is taken, so an unknown id writes no setting.
    const bool known = std::any_of(std::begin(table), std::end(table),
                                   [&](const Milestone& m) { return milestone_id == m.id; });
    if (!known) throw CoreError::refused(localization::text("Unknown manuscript milestone."));
    auto lock = library.lock();
    store::set_setting(lock.connection(), seen_key(milestone_id, book_id), "1");
}

}  // namespace quenbar::milestones
