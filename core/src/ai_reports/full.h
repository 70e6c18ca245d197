#pragma once
// The full-manuscript report.

#include <quenbar/records.h>

namespace quenbar::ai_reports::full {

// Replaces the input's coverage line with one made from its chapters, in the
// interface language.
void refresh_coverage(ReportInput& input);

}  // namespace quenbar::ai_reports::full
