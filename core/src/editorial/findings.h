#pragma once
// The findings store: one row per concern about a client manuscript, its JSON
// columns and the shared readers every editorial screen goes through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

namespace quenbar::store {
class Connection;
class Library;
}  // namespace quenbar::store

namespace quenbar::editorial::findings {

struct Finding {
    std::string id;
    std::string key;
    std::string title;
    std::string description;
    std::string category;
    Severity severity = Severity::note;
    std::vector<Evidence> evidence;
    std::string suggestion;
    std::optional<ProposedEdit> proposed_edit;
    ReviewStatus status = ReviewStatus::unreviewed;
    std::string note;
    std::string query;
    bool approved = false;
    std::string assignee;
    std::vector<nlohmann::json> history;
    uint32_t last_seen_revision = 0;
    int64_t updated_at = 0;
    std::string client_reply;
    std::string client_resolution;
};

ReviewStatus status_from_key(std::string_view text);
std::string status_key(ReviewStatus status);
Severity severity_from_key(std::string_view text);
std::string severity_key(Severity severity);
bool is_decided(ReviewStatus status);
// Confirmed, query, intentional and fixed: the statuses a client may see.
bool can_reach_client(ReviewStatus status);

// Unreadable text gives the empty list.
std::vector<Evidence> parse_evidence(std::string_view text);
nlohmann::json evidence_json(const std::vector<Evidence>& evidence);
nlohmann::json history_event(const std::string& actor, const std::string& action);
// Now in UTC, RFC 3339 with milliseconds and "Z".
std::string utc_now_text();
// What the client reads of a finding, in the report and in a Word comment.
std::string client_text(const Finding& finding);

std::vector<Finding> load_findings(store::Connection& connection, const std::string& book_id);
Finding load_finding(store::Connection& connection, const std::string& book_id, const std::string& finding_id);
std::optional<std::string> id_for_key(store::Connection& connection, const std::string& book_id,
                                      const std::string& key);
std::string insert_finding(store::Connection& connection, const std::string& book_id, const std::string& key,
                           const std::string& title, const std::string& description, const std::string& category,
                           Severity severity, const std::vector<Evidence>& evidence, const std::string& suggestion,
                           uint32_t revision, const nlohmann::json& event);
std::vector<Finding> approved_for_client(store::Connection& connection, const std::string& book_id);
// The check-group title a category shows under.
std::string group_label(std::string_view category);

// The style sheet. A stored text that doesn't read is none; callers that only show
// the sheet take that as empty.
std::optional<std::vector<StyleRule>> parse_style_rules(std::string_view text);
std::string style_rules_json(const std::vector<StyleRule>& rules);
std::optional<std::vector<StyleRule>> read_style_sheet(store::Connection& connection, const std::string& book_id);
std::vector<StyleRule> load_style_sheet(store::Connection& connection, const std::string& book_id);
std::vector<StyleRule> style_sheet(store::Library& library, const std::string& book_id);
std::vector<StyleRule> save_style_rules(store::Library& library, const std::string& book_id,
                                        const std::vector<StyleRule>& rules);
std::vector<StyleRule> add_style_rule(store::Library& library, const std::string& book_id,
                                      const std::string& finding_id);

// How findings read on the editor's screens.
std::string status_label(ReviewStatus status);
std::string severity_label(Severity severity);
std::string assessment_label(Severity severity);
FindingGroup category_group(std::string_view category);
struct Source {
    IssueKind kind;
    std::string label;
};
Source source_label(const Finding& finding);
// Mechanical rule findings share one text per kind, so the screens show it once.
bool has_fixed_text(const Finding& finding);
// Milliseconds since 1970 of an RFC 3339 time; none when it doesn't read.
std::optional<int64_t> parse_utc_time(std::string_view text);
FindingDetail detail_record(const Finding& finding, uint32_t revision);

// The review writer, inside the caller's lock and transaction. `revision` has been
// checked against the book's by the caller; `updated_at` is the change token the
// screen showed.
FindingReview status_review(const Finding& finding, ReviewStatus status);
FindingDetail apply_review(store::Connection& connection, const std::string& book_id, const Finding& finding,
                           const FindingReview& review, uint32_t revision, int64_t updated_at);

// The queue, one finding, a chapter's findings and its notes.
FindingQueue list_findings(store::Library& library, const std::string& book_id, const QueueFilter& filter);
FindingDetail finding_detail(store::Library& library, const std::string& book_id, const std::string& finding_id);
ChapterIssues filter_findings(store::Library& library, const std::string& book_id, const std::string& chapter_id,
                              IssueFilter filter, const std::vector<std::string>& keep);
// The chapter's notes for a mail to the author: each finding that quotes it, with
// whether it reaches the client.
std::vector<ChapterNote> status_counts(store::Library& library, const std::string& book_id,
                                       const std::string& chapter_id);

// Decisions, editor comments and manual findings.
FindingDetail set_status(store::Library& library, const std::string& book_id, const std::string& finding_id,
                         ReviewStatus status, uint32_t revision, int64_t updated_at);
FindingDetail review_finding(store::Library& library, const std::string& book_id, const std::string& finding_id,
                             const FindingReview& review, uint32_t revision, int64_t updated_at);
uint32_t set_status_many(store::Library& library, const std::string& book_id,
                         const std::vector<std::string>& finding_ids, ReviewStatus status, uint32_t revision);
FindingDetail add_comment(store::Library& library, const std::string& book_id, const Passage& passage,
                          const std::string& text, uint32_t revision);
FindingDetail add_finding(store::Library& library, const std::string& book_id, const ManualFinding& finding);

}  // namespace quenbar::editorial::findings
