#pragma once
// Stored submission rows as the tracker lists them, with the labels of statuses
// and query types.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::submissions {

inline constexpr const char* submission_gone = "That submission is no longer in your library.";

const char* status_key(SubmissionStatus status);
const char* status_label(SubmissionStatus status);
Tone status_tone(SubmissionStatus status);
const char* query_type_key(QueryType type);

// A listed row and, when the submission has a response date, its response time in days.
struct ListedSubmission {
    SubmissionRow row;
    std::optional<int64_t> response_days;
};

// Every submission, newest query date first, then the latest created, then by id.
std::vector<ListedSubmission> list_submissions(store::Connection& connection, int64_t now_ms);

// The listed row of one submission; NotFound when the id names none.
SubmissionRow submission_by_id(store::Connection& connection, const std::string& id, int64_t now_ms);

}  // namespace quenbar::submissions
