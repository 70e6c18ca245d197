#pragma once
// The tracker of the writer's queries to literary agents. Submissions belong to
// the library, not to a book.

#include <cstdint>
#include <optional>
#include <string>

#include <quenbar/records.h>

#include "store/library.h"
#include "planning/submission_rows.h"

namespace quenbar::submissions {

// The values of a form as they are stored.
struct PreparedEntry {
    std::string agent_name;
    std::string agency_name;
    int64_t query_date_ms = 0;
    std::string notes;
    SubmissionStatus status = SubmissionStatus::queried;
    QueryType query_type = QueryType::query;
};

// Refused "Agent name required" for a blank agent; an unreadable date is today's.
PreparedEntry prepare_entry(const SubmissionDraft& draft, int64_t now_ms);

SubmissionRow add_submission(store::Library& library, const SubmissionDraft& draft);
SubmissionRow update_submission(store::Library& library, const std::string& submission_id,
                                const SubmissionDraft& draft);
SubmissionRow set_status(store::Library& library, const std::string& submission_id, SubmissionStatus status);
void delete_submission(store::Library& library, const std::string& submission_id);

SubmissionDraft draft_defaults(int64_t now_ms);
// Touches no stored data.
SubmissionDraft default_query_date(store::Library& library);

// Counters over every listed submission; rows only of the filter's status.
SubmissionTracker build_tracker(std::vector<ListedSubmission> listed, const std::optional<SubmissionStatus>& filter);
SubmissionTracker submission_summary(store::Library& library, const std::optional<SubmissionStatus>& filter);

SubmissionForm submission_form();

}  // namespace quenbar::submissions
