#pragma once
// One local analysis of a book, run by its id, returned as a ready report.

#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::store {
class Library;
}

namespace quenbar::analysis {

// The catalogue title of a local analysis, or nothing for any other id.
const char* catalogue_title(std::string_view tool_id);

// Refused with "This tool is unavailable offline." for an id outside the catalogue.
ToolReport run_analysis(store::Library& library, const std::string& book_id, const std::string& tool_id,
                        const std::vector<ToolInput>& inputs);

// Interface texts in the current interface language; manuscript content unchanged.
ToolReport translate_report(ToolReport report);

}  // namespace quenbar::analysis
