#pragma once
// The stored JSON form of a report input: compact, members in the record's order, chapter
// members in snake_case.

#include <optional>
#include <string>

#include <quenbar/records.h>

namespace quenbar::ai_reports {

// Fails with the writer's JSON error when a text is not UTF-8.
std::string report_input_json(const ReportInput& input);

// Nothing for a text that is not a whole, well-formed input.
std::optional<ReportInput> read_report_input(const std::string& text);

}  // namespace quenbar::ai_reports
