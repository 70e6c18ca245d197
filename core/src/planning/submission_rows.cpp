/*
 * Turns stored submissions into the rows the tracker shows. list_submissions runs one query and
 * passes each result to submission_row, which reads the columns by number, parses the stored words
 * and adds labels, tones and ages. submission_by_id searches that same list, so a single row looks
 * just as it does in the full one. The key functions give the words that are written to the
 * database, and the parse functions must accept the same words.
 */
#include "planning/submission_rows.h"

#include <array>

#include "planning/submission_dates.h"

namespace quenbar::submissions {
namespace {

// The candidates parse_status tries. A status left out here could still be saved through
// status_key but would read back as queried.
constexpr std::array<SubmissionStatus, 7> all_statuses{
    SubmissionStatus::queried,  SubmissionStatus::requested, SubmissionStatus::partial,  SubmissionStatus::full,
    SubmissionStatus::rejected, SubmissionStatus::accepted,  SubmissionStatus::withdrawn};

// Compares with status_key itself, so the two cannot drift apart in spelling. Text that matches no
// status becomes queried.
SubmissionStatus parse_status(const std::string& stored) {
    for (SubmissionStatus status : all_statuses)
        if (stored == status_key(status)) return status;
    return SubmissionStatus::queried;
}

// The words are spelled out here and again in query_type_key, so a change to one needs the other.
// Anything unknown reads as a plain query.
QueryType parse_query_type(const std::string& stored) {
    if (stored == "pitch") return QueryType::pitch;
    if (stored == "submission") return QueryType::submission;
    return QueryType::query;
}

const char* query_type_text(QueryType type) {
    switch (type) {
    case QueryType::pitch: return "Pitch";
    case QueryType::submission: return "Submission";
    default: return "Query";
    }
}

// The column numbers follow the SELECT in list_submissions: 3 is the query date, 4 the status, 7
// the response date. Reordering that list without changing these would mix up the fields.
ListedSubmission submission_row(const store::Row& stored, const std::chrono::year_month_day& today) {
    const std::optional<std::string> agency = stored.optional_text(2);
    const auto query_date = utc_date(stored.integer(3));
    const SubmissionStatus status = parse_status(stored.text(4));
    const std::optional<std::string> notes = stored.optional_text(5);
    const QueryType type = parse_query_type(stored.text(6));
    const std::optional<int64_t> response = stored.optional_integer(7);

    ListedSubmission listed;
    SubmissionRow& row = listed.row;
    row.id = stored.text(0);
    row.agent = stored.text(1);
    if (agency) row.agency = "@ " + *agency;
    // Stays without a value when the query date is later than today, as age_text then gives none.
    row.when = age_text(query_date, today);
    row.queryDate = date_text(query_date);
    row.queryType = query_type_text(type);
    row.notes = notes;
    row.status = status;
    row.statusLabel = status_label(status);
    row.statusTone = status_tone(status);
    // The draft takes the agency as stored, not row.agency, so the "@ " prefix does not get into
    // the text being edited and saved. Absent agency and notes become empty strings, which the
    // update turns back into NULL.
    row.draft = SubmissionDraft{row.agent, agency.value_or(""), row.queryDate, status, type, notes.value_or("")};
    if (response) listed.response_days = days_between(query_date, *response);
    return listed;
}

}  // namespace

// These words are stored, and the SQL in submissions.cpp compares with 'accepted' and 'rejected'
// literally. Renaming one would make existing rows read as queried.
const char* status_key(SubmissionStatus status) {
    switch (status) {
    case SubmissionStatus::requested: return "requested";
    case SubmissionStatus::partial: return "partial";
    case SubmissionStatus::full: return "full";
    case SubmissionStatus::rejected: return "rejected";
    case SubmissionStatus::accepted: return "accepted";
    case SubmissionStatus::withdrawn: return "withdrawn";
    default: return "queried";
    }
}

const char* status_label(SubmissionStatus status) {
    switch (status) {
    case SubmissionStatus::requested: return "Requested";
    case SubmissionStatus::partial: return "Partial";
    case SubmissionStatus::full: return "Full MS";
    case SubmissionStatus::rejected: return "Rejected";
    case SubmissionStatus::accepted: return "Accepted";
    case SubmissionStatus::withdrawn: return "Withdrawn";
    default: return "Queried";
    }
}

// Requested and partial share one tone; the default covers queried.
Tone status_tone(SubmissionStatus status) {
    switch (status) {
    case SubmissionStatus::requested:
    case SubmissionStatus::partial: return Tone::warning;
    case SubmissionStatus::full: return Tone::ai;
    case SubmissionStatus::rejected: return Tone::danger;
    case SubmissionStatus::accepted: return Tone::success;
    case SubmissionStatus::withdrawn: return Tone::muted;
    default: return Tone::info;
    }
}

const char* query_type_key(QueryType type) {
    switch (type) {
    case QueryType::pitch: return "pitch";
    case QueryType::submission: return "submission";
    default: return "query";
    }
}

// Today's date is worked out once before the query, so all rows are aged against the same day even
// if midnight passes meanwhile. The id at the end of the ordering settles ties between equal dates
// and creation times.
std::vector<ListedSubmission> list_submissions(store::Connection& connection, int64_t now_ms) {
    const auto day = today(now_ms);
    return store::collect_rows(
        connection,
        store::Cached{"SELECT id,agent_name,agency_name,query_date,status,notes,query_type,response_date FROM "
                      "submission ORDER BY query_date DESC,created_at DESC,id"},
        {}, [&](const store::Row& row) { return submission_row(row, day); });
}

// Builds the full list to find one row, so its cost grows with the number of submissions. Moving
// the row out is fine because the list is a temporary of this call.
SubmissionRow submission_by_id(store::Connection& connection, const std::string& id, int64_t now_ms) {
    for (auto& listed : list_submissions(connection, now_ms))
        if (listed.row.id == id) return std::move(listed.row);
    throw CoreError::not_found(submission_gone);
}

}  // namespace quenbar::submissions
