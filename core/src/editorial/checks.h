#pragma once
// Rule checks over a client manuscript, the preparation and stored record every
// check run shares, and the overview of how far each chapter is checked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <quenbar/records.h>

#include "store/queries.h"

namespace quenbar::store {
class Connection;
class Library;
}  // namespace quenbar::store

namespace quenbar::editorial::checks {

inline constexpr const char* changed_during_rule_check =
    "The manuscript or style sheet changed during analysis. Refresh before running another pass.";

// What a check reads, and the hash of all of it that can change its result.
struct RunInput {
    std::vector<store::ChapterTextRow> chapters;
    std::vector<StyleRule> rules;
    std::string input_hash;
    std::string language;
};

nlohmann::json scope_json(const CheckScope& scope);
// Runs inside the caller's lock; reads only.
RunInput prepare_run(store::Connection& connection, const std::string& book_id, Preset preset,
                     const CheckScope& scope, uint32_t revision);
std::optional<CheckOutcome> load_coverage(store::Connection& connection, const std::string& book_id,
                                          const std::string& input_hash);

// Unicode form C, then white space collapsed to single spaces.
std::string normalize_passage(std::string_view text);
// Byte positions of the text around a match; before and after count UTF-16 units.
std::pair<std::size_t, std::size_t> context_window(std::string_view text, std::size_t start, std::size_t end,
                                                   uint32_t before, uint32_t after, bool snap);

CheckOutcome run_check(store::Library& library, const std::string& book_id, Preset preset, const CheckScope& scope,
                       uint32_t revision);
// Called between the scan and the write of a rule check; tests change the library there.
void set_after_scan_hook(std::function<void()> hook);

struct ChapterState {
    std::string id;
    std::string title;
    std::string number_label;
    uint64_t word_count = 0;
    uint32_t undecided = 0;
};
std::vector<OverviewChapter> chapter_states(const std::vector<ChapterState>& chapters,
                                            const std::vector<nlohmann::json>& coverages,
                                            const std::set<std::string>& recheck,
                                            const std::set<std::string>& quoted);
std::string run_status_label(std::string_view stored);
ReviewOverview run_status(store::Library& library, const std::string& book_id);

}  // namespace quenbar::editorial::checks
