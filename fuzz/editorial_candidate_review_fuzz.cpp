// The candidate review reads two model replies: any first reply gives a review or a
// refusal, and any reviewer's answer gives a filtered reply that keeps only findings
// it offered, or a refusal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/core_error.h"
#include "editorial/candidate_review.h"
#include "shared/safe_json.h"

using namespace quenbar;

// The input is cut at the first 0x01 byte: the check's reply, then the reviewer's.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\x01');
    const std::string reply = input.substr(0, cut);
    const std::string answer = cut == std::string::npos ? "{\"retain\":[0]}" : input.substr(cut + 1);
    EditorialAiCheck check;
    check.reviewGroup = "CRAFT: Pacing";
    check.sources = {{"c1", "One", "The bell rang at noon. Anna was nine in the spring; by autumn she was twelve."},
                     {"c2", "Two", "Twice here. Twice here."}};
    try {
        const auto review = editorial::candidate_review::build_request(check, reply);
        if (!review) return 0;
        const auto findings = safe_json::parse_object(reply)->at("findings");
        for (std::size_t i = 0; i < review->indices.size(); ++i)
            if (review->indices[i] >= findings.size() || (i && review->indices[i] <= review->indices[i - 1])) std::abort();
        if (!safe_json::parse_whole(review->prompt.passage)) std::abort();
        const std::string kept = editorial::candidate_review::apply_reply(reply, *review, answer);
        const auto filtered = safe_json::parse_whole(kept);
        if (!filtered || !filtered->is_object() || filtered->at("findings").size() > review->indices.size()) std::abort();
    } catch (const CoreError& error) {
        if (error.kind() != CoreError::Kind::Refused) std::abort();
    }
    return 0;
}
