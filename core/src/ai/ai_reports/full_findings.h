#pragma once
// Continuity findings anchored in the manuscript: each quote must occur exactly once, in
// one paragraph, before a finding is kept; and the writer's review decisions on them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "bible/bible.h"
#include "shared/safe_json.h"
#include "store/connection.h"

namespace quenbar::ai_reports {

// "chapter::title::description" exactly as stored; decisions are kept under it.
std::string finding_key(const safe_json::Value& finding);

// The stored decisions of a book by finding key; empty when none are stored.
std::map<std::string, GuardianDecision> guardian_decisions(store::Connection& connection, const std::string& book_id);

}  // namespace quenbar::ai_reports

namespace quenbar::ai_reports::full {


struct LocatedFinding {
    std::string key;
    std::string title;
    std::string description;
    std::string suggestion;
    std::string severity;
    // Located by the one quote locator of the writing requests.
    StorySource quote;
    std::optional<StorySource> conflict;
};

constexpr std::size_t max_located_findings = 30;

// The findings whose quotes hold up, in list order, at most 30.
std::vector<LocatedFinding> locate_findings(const std::vector<bible::ChapterText>& chapters,
                                            const safe_json::Value& findings);

// Keyed by finding key, trimmed quote and trimmed conflicting quote (none when absent).
using LocatedTable = std::map<std::tuple<std::string, std::string, std::optional<std::string>>, LocatedFinding>;

// Whether a finding stays; a staying finding's conflict members are rewritten from the
// text actually found. Each table entry serves one finding only.
bool conflict_notes(LocatedTable& table, safe_json::Value& finding);

// Drops the findings of a continuity reply that cannot be anchored, in place; refused when
// the findings are missing or none of them can be matched.
void match_findings(store::Connection& connection, const std::string& book_id, safe_json::Value& reply);

}  // namespace quenbar::ai_reports::full
