#pragma once
// What changes the suggestions: a model's reply to one scan passage, and the writer's
// decision on one suggestion. Both return the first pending suggestions afterwards.

#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/library.h"

namespace quenbar::story_ai {

std::vector<BibleCandidate> apply_scan_result(store::Library& library, const std::string& book_id,
                                              const BibleScanPassage& source, const std::string& reply,
                                              const std::optional<std::string>& profile);
std::vector<BibleCandidate> apply_source_result(store::Library& library, const std::string& book_id,
                                                const BibleScanPassage& source, const std::string& reply);

std::vector<BibleCandidate> accept_candidate(store::Library& library, const std::string& book_id,
                                             const std::string& suggestion, bool accept, const std::string& name);

}  // namespace quenbar::story_ai
