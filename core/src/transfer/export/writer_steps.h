#pragma once
// Steps every format writer shares: the cancel check, the count of written
// chapters and the line prefix of a block inside quotes and lists.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

#include "shared/job_progress.h"

namespace quenbar::export_ {

// Throws Refused "Export cancelled." once the job is cancelled.
void check_cancelled(const JobProgress& progress);
void chapter_written(JobProgress& progress);

// List counters per container depth; one per chapter, starting empty.
using ListCounters = std::vector<uint32_t>;

// "> " per quote, the bullet or "{n}. " where an item starts, two spaces where it goes on.
std::string container_prefix(const std::vector<Container>& containers, ListCounters& counters,
                             std::string_view bullet);

// A copy of the runs with `mark` added to each run that lacks it.
std::vector<TextRun> with_mark(const std::vector<TextRun>& runs, const Mark& mark);

}  // namespace quenbar::export_
