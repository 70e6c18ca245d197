#pragma once
// The progress and cancel flag of a long job. The job advances the counters on
// its thread while a screen reads them, and may cancel, on another; nothing
// here takes a lock.

#include <atomic>
#include <cstdint>
#include <memory>

namespace quenbar {

struct JobProgress {
    std::atomic<uint64_t> total{0};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> cancelled{false};
};

namespace job_progress {

std::shared_ptr<JobProgress> create();
void cancel(JobProgress& progress);
uint64_t done(JobProgress& progress);
uint64_t total(JobProgress& progress);
// min(done, total) / total, or 0 while the total is unknown.
double fraction(JobProgress& progress);
bool is_cancelled(JobProgress& progress);

}  // namespace job_progress
}  // namespace quenbar
