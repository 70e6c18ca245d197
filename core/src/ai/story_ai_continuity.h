#pragma once
// The continuity review: the findings of the book's stored continuity report, anchored in
// the chapters, with the writer's decision on each.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "bible/bible.h"
#include "shared/safe_json.h"
#include "store/library.h"

namespace quenbar::story_ai {

// At most 30 findings, in report order, whose quotes hold up; no decisions set.
std::vector<GuardianIssue> guardian_issues(const std::vector<bible::ChapterText>& chapters,
                                           const safe_json::Value& issues);

std::vector<GuardianIssue> continuity_issues(store::Library& library, const std::string& book_id);
void decide_continuity_issue(store::Library& library, const std::string& book_id, const std::string& key,
                             const std::optional<GuardianDecision>& decision);

// Compact, keys in byte order.
std::string write_decisions(const std::map<std::string, GuardianDecision>& decisions);

}  // namespace quenbar::story_ai
