/*
 * Adds up the chapters' totalWords as the book size and writes the localized coverage line into
 * the input's summary.
 */
#include "ai_reports/full.h"

#include "ai_reports/input.h"

namespace quenbar::ai_reports::full {

void refresh_coverage(ReportInput& input) {
    uint64_t total = 0;
    for (const ReportChapterInput& chapter : input.chapters) total += chapter.totalWords;
    input.summary = coverage_line(input.chapters, total, true);
}

}  // namespace quenbar::ai_reports::full
