/*
 * Reads and changes the fields of a chapter other than its text, each function under the library
 * lock it takes itself. Both status functions go through change_status, which reads the old
 * status, stores the new one and decides on a celebration in one transaction. The other setters
 * normalise their value where needed and pass it to set_chapter_field. A missing target or summary
 * is stored as an empty optional, not as 0 or blank text.
 */
#include "library/chapter_fields.h"

#include <algorithm>
#include <limits>

#include "progress/celebration.h"
#include "store/queries.h"
#include "library/research_links.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::store {
namespace {

constexpr size_t summary_limit = 4000;

// The text kept in the status column, apart from the labels of status_label, so a label can change
// without touching stored rows. change_status also compares the column with "final" directly, so
// that word must stay the same in both places.
const char* stored_text(ChapterStatus status) {
    switch (status) {
        case ChapterStatus::draft: return "draft";
        case ChapterStatus::writing: return "writing";
        case ChapterStatus::revised: return "revised";
        case ChapterStatus::final: return "final";
    }
    return "draft";
}

bool blank(const std::string& text) { return text_helpers::trim_white_space(text).empty(); }

// `choose` picks the new status from the one stored.
template <class Choose>
StatusChange change_status(Library& library, const std::string& chapter_id, Choose choose) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    // Immediate takes the write lock before the status is read, so no other writer can change it
    // between the reading and the update that depends on it.
    Transaction transaction(connection, Transaction::Kind::Immediate);
    const ChapterSummaryRow before = chapter_summary(connection, chapter_id);
    const bool was_final = before.status == "final";
    // Asked before the update, so the chapter itself never counts.
    const bool other_final = other_final_chapter_exists(connection, before.projectId, chapter_id);
    const ChapterStatus status = choose(chapter_status(before.status));
    set_chapter_field(connection, chapter_id, ChapterField::status, std::string(stored_text(status)));
    const ChapterSummary after = chapter_summary(connection, chapter_id).summary();
    std::optional<Celebration> celebration;
    // Only the step into final celebrates; setting final on a chapter that is final already gives
    // nothing. From revised to final, the milestone is firstChapterComplete when no other chapter
    // of the book is final, else chapterComplete.
    if (status == ChapterStatus::final && !was_final) {
        const ProjectSummary book = project_summary(connection, after.projectId);
        celebration = celebration::chapter_complete(
            other_final ? Milestone::chapterComplete : Milestone::firstChapterComplete, after, book.title);
    }
    // The commit comes after the celebration is built, so an exception there leaves before the new
    // status is committed.
    transaction.commit();
    return StatusChange{.chapter = after, .celebration = std::move(celebration)};
}

}  // namespace

std::string status_label(ChapterStatus status) {
    switch (status) {
        case ChapterStatus::draft: return "Draft";
        case ChapterStatus::writing: return "Writing";
        case ChapterStatus::revised: return "Revised";
        case ChapterStatus::final: return "Final";
    }
    return "Draft";
}

ChapterStatus next_status(ChapterStatus status) {
    switch (status) {
        case ChapterStatus::draft: return ChapterStatus::writing;
        case ChapterStatus::writing: return ChapterStatus::revised;
        case ChapterStatus::revised: return ChapterStatus::final;
        case ChapterStatus::final: return ChapterStatus::draft;
    }
    // A value outside the enumeration counts as draft, as in status_label and stored_text, so the
    // next status is writing.
    return ChapterStatus::writing;
}

// Ignores the stored status when choosing, but change_status still reads it to tell whether the
// chapter has just become final.
StatusChange set_chapter_status(Library& library, const std::string& chapter_id, ChapterStatus status) {
    return change_status(library, chapter_id, [status](ChapterStatus) { return status; });
}

StatusChange cycle_chapter_status(Library& library, const std::string& chapter_id) {
    // next_status gets the status read inside the transaction, not one the caller remembers, so
    // two calls in a row move two steps.
    return change_status(library, chapter_id, next_status);
}

ChapterSummary set_chapter_act(Library& library, const std::string& chapter_id, uint32_t act) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    set_chapter_field(connection, chapter_id, ChapterField::act, int64_t(std::max<uint32_t>(act, 1)));
    return chapter_summary(connection, chapter_id).summary();
}

ChapterSummary set_chapter_target(Library& library, const std::string& chapter_id,
                                  const std::optional<uint64_t>& target) {
    std::optional<int64_t> stored;
    // Capped because the stored number is signed; a larger value would turn negative.
    if (target && *target > 0)
        stored = static_cast<int64_t>(std::min<uint64_t>(*target, std::numeric_limits<int64_t>::max()));
    auto lock = library.lock();
    auto& connection = lock.connection();
    set_chapter_field(connection, chapter_id, ChapterField::target_word_count, stored);
    return chapter_summary(connection, chapter_id).summary();
}

void set_chapter_notes(Library& library, const std::string& chapter_id, const std::string& notes) {
    auto lock = library.lock();
    // Notes are passed on as given, neither trimmed nor cut, and blank notes are not turned into
    // none.
    set_chapter_field(lock.connection(), chapter_id, ChapterField::notes, notes);
}

void set_chapter_summary(Library& library, const std::string& chapter_id, const std::string& summary) {
    std::string kept = text::first_chars(summary, summary_limit);
    std::optional<std::string> stored;
    // The blank test runs on the cut text, so 4000 spaces followed by words are stored as none. It
    // only tests: a summary that is kept retains its outer white space.
    if (!blank(kept)) stored = std::move(kept);
    auto lock = library.lock();
    set_chapter_field(lock.connection(), chapter_id, ChapterField::summary, stored);
}

ChapterDetails chapter_details(Library& library, const std::string& chapter_id) {
    auto lock = library.lock();
    ChapterDetailsRow row = chapter_details_row(lock.connection(), chapter_id);
    std::optional<std::string> summary;
    // Blank summaries are treated as none on reading too, so a row holding only white space looks
    // the same as one holding no summary.
    if (row.summary && !blank(*row.summary)) summary = std::move(row.summary);
    return ChapterDetails{.notes = std::move(row.notes),
                          .summary = std::move(summary),
                          .researchLinks = read_research_links(row.research_links)};
}

}  // namespace quenbar::store
