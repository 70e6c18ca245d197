/*
 * Adds, edits and deletes submissions. A draft first passes through prepare_entry, which trims and
 * checks it, then one SQL statement writes it, and submission_by_id reads the row back for the
 * caller. A response date is kept only while the status is accepted or rejected, and that rule is
 * written separately in the add, the update and the status change, so all three must change
 * together. Each of those calls takes the time once and uses it for every timestamp it writes.
 */
#include "planning/submissions.h"

#include "store/ids.h"
#include "planning/submission_dates.h"
#include "planning/submission_rows.h"
#include "shared/text_helpers.h"

namespace quenbar::submissions {
namespace {

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

}  // namespace

// Throws on a blank agent name before anything is written. Empty agency and notes stay empty
// strings here; the SQL stores them as NULL through NULLIF.
PreparedEntry prepare_entry(const SubmissionDraft& draft, int64_t now_ms) {
    PreparedEntry entry;
    entry.agent_name = trimmed(draft.agentName);
    if (entry.agent_name.empty()) throw CoreError::refused("Agent name required");
    entry.agency_name = trimmed(draft.agencyName);
    // A missing or unreadable date falls back to the writer's local today instead of being
    // refused. The day is stored as UTC midnight, so 1970-01-02 becomes 86400000.
    entry.query_date_ms = utc_midnight_ms(read_query_date(draft.queryDate).value_or(today(now_ms)));
    entry.notes = trimmed(draft.notes);
    entry.status = draft.status;
    entry.query_type = draft.queryType;
    return entry;
}

SubmissionRow add_submission(store::Library& library, const SubmissionDraft& draft) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const int64_t now = store::now_ms();
    const PreparedEntry entry = prepare_entry(draft, now);
    // Partial and full do not count as an answer here, so such a submission is stored without a
    // response date.
    const bool answered = entry.status == SubmissionStatus::accepted || entry.status == SubmissionStatus::rejected;
    const std::string id = store::new_id();
    // The last value, ?9, fills both created_at and updated_at, so a new row starts with the two
    // equal.
    store::execute(connection,
                   store::Cached{"INSERT INTO submission(id,agent_name,agency_name,query_date,status,response_date,"
                                 "notes,query_type,created_at,updated_at) VALUES(?1,?2,NULLIF(?3,''),?4,?5,?6,"
                                 "NULLIF(?7,''),?8,?9,?9)"},
                   {id, entry.agent_name, entry.agency_name, entry.query_date_ms, status_key(entry.status),
                    answered ? store::Param(now) : store::Param(std::nullopt), entry.notes,
                    query_type_key(entry.query_type), now});
    return submission_by_id(connection, id, now);
}

// The write and the read back share one transaction, and any throw in between leaves before
// commit.
SubmissionRow update_submission(store::Library& library, const std::string& submission_id,
                                const SubmissionDraft& draft) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const int64_t now = store::now_ms();
    const PreparedEntry entry = prepare_entry(draft, now);
    // On the right-hand side, status is still the old value. Accepted staying accepted keeps its
    // response date, or gets now if it had none; rejected becoming accepted gets now; going to
    // queried gives NULL, because the outer CASE has no ELSE.
    const int changed = store::execute(
        connection,
        store::Cached{"UPDATE submission SET agent_name=?2,agency_name=NULLIF(?3,''),query_date=?4,"
                      "response_date=CASE WHEN ?5 IN ('accepted','rejected') THEN CASE WHEN ?5=status THEN "
                      "COALESCE(response_date,?8) ELSE ?8 END END,status=?5,notes=NULLIF(?6,''),query_type=?7,"
                      "updated_at=?8 WHERE id=?1"},
        {submission_id, entry.agent_name, entry.agency_name, entry.query_date_ms, status_key(entry.status),
         entry.notes, query_type_key(entry.query_type), now});
    if (changed == 0) throw CoreError::not_found(submission_gone);
    SubmissionRow row = submission_by_id(connection, submission_id, now);
    transaction.commit();
    return row;
}

// Uses the same response date rule as update_submission but leaves the other fields alone. An
// unknown id updates no row, and the read back then throws not found.
SubmissionRow set_status(store::Library& library, const std::string& submission_id, SubmissionStatus status) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    const int64_t now = store::now_ms();
    store::execute(connection,
                   store::Cached{"UPDATE submission SET response_date=CASE WHEN ?2 IN ('accepted','rejected') THEN "
                                 "CASE WHEN status=?2 THEN COALESCE(response_date,?3) ELSE ?3 END END,status=?2,"
                                 "updated_at=?3 WHERE id=?1"},
                   {submission_id, status_key(status), now});
    return submission_by_id(connection, submission_id, now);
}

// RETURNING yields the id only if a row was deleted, so one statement both deletes and shows
// whether the submission existed.
void delete_submission(store::Library& library, const std::string& submission_id) {
    auto lock = library.lock();
    const auto deleted = store::read_one(lock.connection(), "DELETE FROM submission WHERE id=?1 RETURNING id",
                                         {submission_id}, store::text_column);
    if (!deleted) throw CoreError::not_found(submission_gone);
}

// The date is written in the form read_query_date accepts, so an untouched draft reads back as the
// same day.
SubmissionDraft draft_defaults(int64_t now_ms) {
    return SubmissionDraft{"", "", date_text(today(now_ms)), SubmissionStatus::queried, QueryType::query, ""};
}

SubmissionDraft default_query_date(store::Library&) { return draft_defaults(store::now_ms()); }

}  // namespace quenbar::submissions
