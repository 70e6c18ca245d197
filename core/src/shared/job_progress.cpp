/*
 * Plain atomic loads and stores on the shared counters; cancelling only raises a flag, and the job
 * stops when it polls it.
 */
#include "shared/job_progress.h"

#include <algorithm>

namespace quenbar::job_progress {

std::shared_ptr<JobProgress> create() { return std::make_shared<JobProgress>(); }

void cancel(JobProgress& progress) { progress.cancelled.store(true); }

uint64_t done(JobProgress& progress) { return progress.done.load(); }

uint64_t total(JobProgress& progress) { return progress.total.load(); }

double fraction(JobProgress& progress) {
    const uint64_t total = progress.total.load();
    if (total == 0) return 0.0;
    // The job may advance between the two loads: a total of 4 with done at 5 gives 1.0, not 1.25.
    const uint64_t done = std::min(progress.done.load(), total);
    return static_cast<double>(done) / static_cast<double>(total);
}

bool is_cancelled(JobProgress& progress) { return progress.cancelled.load(); }

}  // namespace quenbar::job_progress
