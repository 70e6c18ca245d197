/*
 * Filters the first reply by the reviewer's answer and returns it as compact JSON. The answer is
 * checked against the indices offered by build_request before a finding is dropped, and any
 * mismatch refuses the whole answer, so the reply comes back filtered or not at all.
 */
#include <set>

#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "editorial/candidate_review.h"
#include "editorial/input_hash.h"
#include "shared/safe_json.h"

namespace quenbar::editorial::candidate_review {

std::string apply_reply(const std::string& reply, const EditorialCandidateReview& review,
                        const std::string& review_reply) {
    auto value = safe_json::parse_object(reply);
    const auto answer = safe_json::parse_object(review_reply);
    if (!value || !answer) throw CoreError::refused(ai_checks::incomplete_reply);
    if (answer->size() != 1) throw CoreError::refused(invalid_indices);
    const auto retain = answer->find("retain");
    if (retain == answer->end() || !retain->is_array()) throw CoreError::refused(invalid_indices);
    const std::set<uint32_t> offered(review.indices.begin(), review.indices.end());
    if (offered.empty() && !retain->empty()) throw CoreError::refused(invalid_indices);
    std::set<uint32_t> kept;
    for (const auto& element : *retain) {
        // Negative numbers must be refused before the unsigned read, where -1 would wrap to a huge
        // value; a number written as 2.0 is refused too.
        if (!element.is_number_unsigned() && !(element.is_number_integer() && element.get<int64_t>() >= 0))
            throw CoreError::refused(invalid_indices);
        const auto number = element.get<uint64_t>();
        // The range test precedes the cast, which would turn 4294967296 into 0 and match finding
        // 0.
        if (number > UINT32_MAX || !offered.count(static_cast<uint32_t>(number))) throw CoreError::refused(invalid_indices);
        kept.insert(static_cast<uint32_t>(number));
    }
    const auto list = value->find("findings");
    if (list == value->end() || !list->is_array()) throw CoreError::refused(invalid_indices);
    // The set is sorted, so its last element is the largest index; an index of 4 needs at least
    // five findings.
    if (!offered.empty() && *offered.rbegin() >= list->size()) throw CoreError::refused(invalid_indices);

    nlohmann::json remaining = nlohmann::json::array();
    // Walking the reply keeps its order and ignores repeats: a retain of [2,0,2] yields findings 0
    // and 2.
    for (std::size_t i = 0; i < list->size(); ++i)
        if (kept.count(static_cast<uint32_t>(i))) remaining.push_back((*list)[i]);
    // The first summary survives when nothing was dropped.
    if (remaining.size() != list->size()) {
        const std::size_t left = remaining.size();
        (*value)["summary"] = left == 0   ? "No findings remained after editorial review."
                              : left == 1 ? "1 finding remained after editorial review."
                                          : std::to_string(left) + " findings remained after editorial review.";
    }
    (*value)["findings"] = std::move(remaining);
    return checks::compact_json(*value);
}

}  // namespace quenbar::editorial::candidate_review
