#pragma once
// Bible candidates: the suggestions a scan leaves for the writer, their facts, and the
// book's suggestions document that keeps them pending until decided.

#include <set>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/library.h"

namespace quenbar::story_ai {

struct Suggestions {
    std::vector<BibleCandidate> pending;
    std::set<std::string> decided;
};

constexpr std::size_t max_pending = 1024;

// "kind:" and the trimmed name, fully lower-cased.
std::string entity_key(const std::string& kind, std::string_view name);

// The stored forms, members in field order.
nlohmann::ordered_json candidate_json(const BibleCandidate& candidate);
// Nothing when the value is not a candidate (object or seven-value array).
std::optional<BibleCandidate> read_candidate(const safe_json::Value& value);
std::optional<BibleFact> read_fact(const safe_json::Value& value);

// At most four facts whose quotes the passage holds verbatim.
std::vector<BibleFact> select_facts(const safe_json::Value* attributes, std::string_view passage);
// Re-checks the candidates of one chapter against its current text.
void prune_chapter_candidates(std::vector<BibleCandidate>& pending, const std::string& chapter_id,
                              std::string_view chapter_text);

std::string suggestions_key(const std::string& book_id);
Suggestions load_suggestions(store::Connection& connection, const std::string& book_id);
std::string write_suggestions(const Suggestions& document);
void save_suggestions(store::Connection& connection, const std::string& book_id, const Suggestions& document);
std::vector<BibleCandidate> first_pending(const Suggestions& document);

std::vector<BibleCandidate> scan_suggestions(store::Library& library, const std::string& book_id);

}  // namespace quenbar::story_ai
