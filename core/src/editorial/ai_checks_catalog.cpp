/*
 * Parses the embedded prompt JSON on the first call and keeps it for the rest of the program,
 * throwing if it cannot be parsed or is not an object.
 */
#include <stdexcept>

#include "editorial/ai_checks.h"
#include "editorial_catalogs.h"
#include "shared/safe_json.h"

namespace quenbar::editorial::ai_checks {

const nlohmann::json& prompt_catalog() {
    // If the initializer throws, the static stays unset and the next call tries again.
    static const nlohmann::json table = [] {
        auto value = safe_json::parse_whole(embedded::editorial_ai_check_prompts(), safe_json::Keys::refuse_repeated);
        if (!value || !value->is_object()) throw std::logic_error("The editorial check prompts are damaged.");
        return std::move(*value);
    }();
    return table;
}

}  // namespace quenbar::editorial::ai_checks
