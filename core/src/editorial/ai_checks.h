#pragma once
// Model-assisted checks of a client manuscript: the request the app sends to the
// writer's model and the save of its reply as findings. Both build the same request
// from the library, so a save sees exactly what the model was shown.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

namespace quenbar::store {
class Connection;
class Library;
}  // namespace quenbar::store

namespace quenbar::editorial::ai_checks {

inline constexpr const char* changed_during_ai_check =
    "The manuscript or style sheet changed during analysis. Run the check again.";
inline constexpr const char* unverifiable =
    "The model returned findings without verifiable source passages. Run the check again or choose another provider.";
inline constexpr const char* incomplete_reply =
    "The model returned an incomplete report. Try again or choose another model.";
inline constexpr const char* omitted_findings = "The model omitted its editorial findings.";

// The prompt entries of every preset, keyed by preset id; read once.
const nlohmann::json& prompt_catalog();

struct SuppliedChapter {
    std::string id;
    std::string title;
    // What the model saw, and the chapter's whole plain text.
    std::string supplied;
    std::string full;
};

struct BuiltRequest {
    EditorialAiCheck check;
    std::vector<SuppliedChapter> chapters;
    bool whole_manuscript = false;
};

// Runs inside the caller's lock.
BuiltRequest build_request(store::Connection& connection, const std::string& book_id, Preset preset,
                           const CheckScope& scope, uint32_t revision, const std::string& instructions);

EditorialAiCheck prepare_check(store::Library& library, const std::string& book_id, Preset preset,
                               const CheckScope& scope, uint32_t revision, const std::string& instructions);
CheckOutcome apply_result(store::Library& library, const std::string& book_id, Preset preset,
                          const CheckScope& scope, uint32_t revision, const std::string& instructions,
                          const std::string& input_hash, const std::string& reply);

// n positions spread evenly over m items, the first and the last among them.
std::vector<std::size_t> spread_indices(std::size_t m, std::size_t n);
std::string chapter_block(const std::string& title, const std::string& id, const std::string& text);
// The first and the last floor(budget / 2) UTF-16 units around a cut mark, or the
// whole text when it fits; no cut splits a surrogate pair.
std::string excerpt(std::string_view text, uint32_t budget);
// The leading part of a text of at most `units` UTF-16 units, and the trailing part.
std::string_view first_units(std::string_view text, uint32_t units);
std::string_view last_units(std::string_view text, uint32_t units);
std::size_t occurrences(std::string_view text, std::string_view quote);

}  // namespace quenbar::editorial::ai_checks
