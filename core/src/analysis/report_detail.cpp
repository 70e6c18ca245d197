/*
 * Swaps the fixed wording of a result's detail for its translation in place; a missing group title
 * or empty text stays missing.
 */
#include "analysis/report_detail.h"

#include "localization/localization.h"

namespace quenbar::analysis {

void translate_report_detail(ReportDetail& detail) {
    for (auto& stat : detail.stats) stat.label = localization::translate(stat.label);
    for (auto& group : detail.groups)
        if (group.title) group.title = localization::translate(*group.title);
    if (detail.empty) detail.empty = localization::translate(*detail.empty);
}

}  // namespace quenbar::analysis
