#pragma once
// The second pass over an AI check's reply: findings that withdraw themselves are
// dropped, the rest are offered to a sceptical reviewer by index, and the reviewer's
// answer filters the reply before it is saved. Nothing here touches the library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "shared/patterns.h"

namespace quenbar::editorial::candidate_review {

inline constexpr const char* invalid_indices = "The review returned invalid finding indices. Run the check again.";

// The reviewer texts, the withdrawal patterns and the focus line of each review group.
const nlohmann::json& prompts();
const patterns::Pattern& withdrawal_pattern();
const patterns::Pattern& withdrawal_pattern_italian();
const patterns::Pattern& sentence_break_pattern();
const patterns::Pattern& contrast_pattern();
const patterns::Pattern& contrast_pattern_italian();

// Whether a description's last sentence takes the finding back; throws
// patterns::MatchError when the engine gives up.
bool withdraws(std::string_view description);

// One evidence item checked against the supplied excerpts, with 400 UTF-16 units of
// the excerpt on either side of the quote; none when it cannot be placed.
std::optional<nlohmann::json> candidate_evidence(const nlohmann::json& item,
                                                 const std::vector<ReportChapterExcerpt>& sources);

std::optional<EditorialCandidateReview> build_request(const EditorialAiCheck& request, const std::string& reply);
std::string apply_reply(const std::string& reply, const EditorialCandidateReview& review,
                        const std::string& review_reply);

}  // namespace quenbar::editorial::candidate_review
