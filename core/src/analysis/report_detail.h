#pragma once
// The interface-language texts of an analysis result's detail.

#include <quenbar/records.h>

namespace quenbar::analysis {

// Stat labels, group titles and the empty text; titles, values, lines and chips stay.
void translate_report_detail(ReportDetail& detail);

}  // namespace quenbar::analysis
