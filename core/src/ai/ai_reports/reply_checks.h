#pragma once
// Checks of a model's reply to a report request, before it is shown or stored. They touch no
// library; every failure is a refusal the app shows as it comes.

#include <set>
#include <string>
#include <vector>

#include "shared/safe_json.h"

namespace quenbar::ai_reports {

// The object of a reply as compact text.
std::string parse_reply_json(const std::string& reply);

// The top-level members of the report's schema that the reply lacks or gets wrong.
std::vector<std::string> parse_report_reply(const std::string& id, const std::string& reply);

// The reply's object once it fits the whole schema, blank comparisons dropped where a report has them.
safe_json::Value check_analysis_values(const std::string& id, const std::string& reply);

// `check_analysis_values` as compact text.
std::string validate_analysis_report(const std::string& id, const std::string& reply);

// Every chapter reference inside `value` must name one of `allowed`.
void check_chapter_refs(const safe_json::Value& value, const std::string& parent, const std::set<std::string>& allowed);

// References within the sample, and for the chapter-by-chapter reports one assessment per chapter.
void check_chapter_assessments(const std::string& id, const std::string& reply,
                               const std::vector<std::string>& chapter_ids);

}  // namespace quenbar::ai_reports
