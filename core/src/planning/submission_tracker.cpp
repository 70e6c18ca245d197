// The tracker screen's record: counters over every submission, the filters and the
// rows the filter keeps.

#include <array>
#include <cstdlib>

#include "localization/localization.h"
#include "planning/submission_rows.h"
#include "planning/submissions.h"
#include "store/ids.h"

namespace quenbar::submissions {
namespace {

// Sets the order of both the status choices and the filter entries in build_tracker.
constexpr std::array<SubmissionStatus, 7> statuses{
    SubmissionStatus::queried,  SubmissionStatus::requested, SubmissionStatus::partial,  SubmissionStatus::full,
    SubmissionStatus::rejected, SubmissionStatus::accepted,  SubmissionStatus::withdrawn};

// Halves round away from zero.
int64_t rounded_mean(int64_t sum, int64_t count) {
    // Adds half of count before dividing, with everything doubled to stay in whole numbers: sum 5
    // over 2 gives (10 + 2) / 4 = 3, and sum -5 gives -3. count must be above zero.
    const int64_t magnitude = (2 * std::llabs(sum) + count) / (2 * count);
    return sum < 0 ? -magnitude : magnitude;
}

// Requested, partial and full share one counter, so the five status counters add up to the total.
// The average looks only at whether an entry has a response time, whatever its status.
std::vector<SubmissionStat> counters(const std::vector<ListedSubmission>& listed) {
    int64_t pending = 0, requested = 0, rejected = 0, accepted = 0, withdrawn = 0, answered = 0, days = 0;
    for (const auto& entry : listed) {
        switch (entry.row.status) {
        case SubmissionStatus::queried: ++pending; break;
        case SubmissionStatus::requested:
        case SubmissionStatus::partial:
        case SubmissionStatus::full: ++requested; break;
        case SubmissionStatus::rejected: ++rejected; break;
        case SubmissionStatus::accepted: ++accepted; break;
        case SubmissionStatus::withdrawn: ++withdrawn; break;
        }
        if (entry.response_days) {
            ++answered;
            days += *entry.response_days;
        }
    }
    // Without answers this avoids a division by zero and shows "0d". The average can be negative,
    // when responses predate their query dates; the sign is then written separately because the
    // number is formatted as unsigned, so -3 shows as "-3d".
    const int64_t average = answered ? rounded_mean(days, answered) : 0;
    return {
        {localization::format_count(listed.size()), "Total", Tone::ink},
        {localization::format_count(pending), "Pending", Tone::info},
        {localization::format_count(requested), "Requested", Tone::warning},
        {localization::format_count(rejected), "Rejected", Tone::danger},
        {localization::format_count(accepted), "Accepted", Tone::success},
        {localization::format_count(withdrawn), "Withdrawn", Tone::muted},
        {(average < 0 ? "-" : "") + localization::format_count(uint64_t(average < 0 ? -average : average)) + "d",
         "Avg Response", Tone::ink},
    };
}

}  // namespace

// Takes the list by value because it moves the kept rows out of it. The counters cover the whole
// list, whatever the filter.
SubmissionTracker build_tracker(std::vector<ListedSubmission> listed, const std::optional<SubmissionStatus>& filter) {
    SubmissionTracker tracker;
    tracker.title = "Submission Tracker";
    tracker.addLabel = "Add";
    for (SubmissionStatus status : statuses)
        tracker.statuses.push_back({status, status_label(status), status_tone(status)});
    tracker.filters.push_back({std::nullopt, "All", !filter});
    for (SubmissionStatus status : statuses) tracker.filters.push_back({status, status_label(status), filter == status});
    // With no submissions at all the stats stay empty instead of showing a line of zeros.
    if (!listed.empty()) tracker.stats = counters(listed);
    for (auto& entry : listed)
        if (!filter || entry.row.status == *filter) tracker.rows.push_back(std::move(entry.row));
    // Moving rows out does not shorten listed, so listed.empty() still tells a library without
    // submissions from a filter that matches none.
    if (tracker.rows.empty())
        tracker.empty = listed.empty() ? "No submissions yet. Track your agent queries here."
                                       : "No submissions match this filter.";
    return tracker;
}

// The lock covers only the query. The rows hold their own data, so the record can be built after
// the lock is released.
SubmissionTracker submission_summary(store::Library& library, const std::optional<SubmissionStatus>& filter) {
    std::vector<ListedSubmission> listed;
    {
        auto lock = library.lock();
        listed = list_submissions(lock.connection(), store::now_ms());
    }
    return build_tracker(std::move(listed), filter);
}

}  // namespace quenbar::submissions
