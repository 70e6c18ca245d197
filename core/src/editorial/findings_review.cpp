// The review writer: every decision on a finding goes through it, so the change
// token, the approval rule and the history are kept in one place.
#include <limits>

#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/manuscript.h"
#include "editorial/spacing.h"
#include "store/connection.h"
#include "store/ids.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::findings {
namespace {

// The result goes in the proposed_edit column as text; a finding without an edit stores null there
// instead.
std::string proposed_edit_json(const ProposedEdit& edit) {
    return checks::compact_json({{"after", edit.after}, {"before", edit.before}, {"evidenceIndex", edit.evidenceIndex}});
}

// Two absent edits count as equal. The first test also guards the second line, which reads b only
// once both are known to be present.
bool same_edit(const std::optional<ProposedEdit>& a, const std::optional<ProposedEdit>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->before == b->before && a->after == b->after && a->evidenceIndex == b->evidenceIndex);
}

}  // namespace

// Everything but the status is copied from the finding, and the edit is kept. Approval is passed
// as false, so changing a status this way withdraws an earlier approval.
FindingReview status_review(const Finding& finding, ReviewStatus status) {
    return FindingReview{status,         finding.severity, finding.query, finding.note, finding.assignee, false,
                         ProposedEditChange{ProposedEditChange::keep{}}};
}

// updated_at is the change token the caller last read. It is compared with the finding passed in,
// not in the UPDATE, so load that finding under the same lock as this call. All checks come before
// the write, so a refusal leaves the row as it was.
FindingDetail apply_review(store::Connection& connection, const std::string& book_id, const Finding& finding,
                           const FindingReview& review, uint32_t revision, int64_t updated_at) {
    std::optional<ProposedEdit> edit = finding.proposed_edit;
    if (!std::holds_alternative<ProposedEditChange::keep>(review.proposedEdit.value)) {
        // Setting and clearing an edit both need a finding last seen in this revision. Keeping the
        // edit skips the test, so an older finding can still get a new status or note.
        if (finding.last_seen_revision != revision)
            throw CoreError::refused("Review the current manuscript passage before suggesting an edit.");
        if (const auto* set = std::get_if<ProposedEditChange::set>(&review.proposedEdit.value)) {
            const char* refusal = "Choose an exact evidence passage and a different replacement.";
            if (set->evidenceIndex >= finding.evidence.size()) throw CoreError::refused(refusal);
            // The text to replace comes from the stored evidence, not from the caller, who sends
            // only an index and the replacement.
            const std::string before(spacing::trim(finding.evidence[set->evidenceIndex].quote));
            const std::string after(spacing::trim(set->after));
            // An empty replacement passes and means deletion. Exactly 2000 UTF-16 units are
            // accepted.
            if (before.empty() || after == before || text_helpers::utf16_length(after) > 2000)
                throw CoreError::refused(refusal);
            edit = ProposedEdit{before, after, set->evidenceIndex};
        } else {
            edit.reset();
        }
    }
    // Sending the stored edit again is no change, so it doesn't cost the client's reply below.
    const bool edit_changed = !same_edit(edit, finding.proposed_edit);
    if (finding.updated_at != updated_at)
        throw CoreError::refused("This finding changed. Refresh to see the latest review.");
    const std::string query = manuscript::check_text_length(review.query, 6000);
    const std::string note = manuscript::check_text_length(review.note, 6000);
    const std::string assignee = manuscript::check_text_length(review.assignee, 250);
    std::string reply = finding.client_reply, resolution = finding.client_resolution;
    // The client answered the old query and edit, so a change to either clears the answer. A new
    // note or assignee leaves it.
    if (query != finding.query || edit_changed) reply.clear(), resolution.clear();
    nlohmann::json history(finding.history);
    history.push_back(history_event("editor", "decision_" + status_key(review.status)));
    // A status that can't reach the client stores approved as false, whatever the review asked
    // for.
    const bool approved = review.approved && can_reach_client(review.status);
    // Adding one to the largest int64 would be undefined behaviour, so the token stays there.
    const int64_t next = finding.updated_at == std::numeric_limits<int64_t>::max() ? finding.updated_at
                                                                                   : finding.updated_at + 1;
    // The token must grow even when the clock stands still or goes back: with 1000 stored and a
    // clock at 990, the new stamp is 1001.
    const int64_t stamp = std::max(store::now_ms(), next);
    store::execute(connection,
                   "UPDATE editorial_finding SET status=?2,severity=?3,query=?4,note=?5,assignee=?6,approved=?7,"
                   "proposed_edit=?8,client_reply=?9,client_resolution=?10,history=?11,updated_at=?12 WHERE id=?1",
                   {finding.id, status_key(review.status), severity_key(review.severity), query, note, assignee,
                    approved, edit ? std::optional<std::string>(proposed_edit_json(*edit)) : std::nullopt, reply,
                    resolution, checks::compact_json(history), stamp});
    manuscript::touch_project(connection, book_id);
    // Loading the row again gives the caller the new stamp, which the next review must send.
    return detail_record(load_finding(connection, book_id, finding.id), revision);
}

}  // namespace quenbar::editorial::findings
