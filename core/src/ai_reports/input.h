#pragma once
// What a report's model gets to see of the manuscript, and the line that says how much.

#include <cstdint>
#include <string>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::ai_reports {

// How much of the book an input covers: chapters read of all, words sent of the book's
// words, and whether summaries or cut chapters stand in for prose. With `localized`
// the texts come in the interface language.
std::string coverage_line(const std::vector<ReportChapterInput>& chapters, uint64_t book_words, bool localized);

}  // namespace quenbar::ai_reports
