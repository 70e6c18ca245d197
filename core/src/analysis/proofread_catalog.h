#pragma once
// The proofreading catalogue as the checks read it: the check list, the compiled
// patterns of the pattern checks, the misspellings and the two word lists. Built once
// from the embedded catalogue, then shared read-only.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <quenbar/records.h>

#include "shared/patterns.h"

namespace quenbar::proofread {

struct PatternCheck {
    ProofreadCheck check;
    patterns::Pattern pattern;
    std::string explain;
    std::optional<std::string> suggest;
};

struct Catalog {
    std::vector<ProofreadCheckInfo> checks;
    std::vector<PatternCheck> pattern_checks;
    std::unordered_map<std::string, std::string> misspellings;
    std::unordered_set<std::string> non_adverbs;
    std::unordered_set<std::string> stopwords;
};

// Builds the table from a catalogue text. A malformed catalogue is a defect of the
// program: it throws std::logic_error (a pattern that fails to compile,
// std::invalid_argument), so the caller's entry point reports it instead of ending.
Catalog build_catalog(std::string_view json);

// The embedded catalogue, built at the first call; concurrent first callers wait for it.
const Catalog& catalog();

// The catalogue position of a check: its enumeration tag less one.
inline std::size_t check_index(ProofreadCheck check) { return static_cast<std::size_t>(check) - 1; }

}  // namespace quenbar::proofread
