/*
 * Turns the embedded JSON catalogue into the table the proofreading checks look things up in.
 * build_catalog fills it in one pass: the check list and its compiled patterns first, then the
 * misspellings and the two word lists. Each shape error found on the way goes through defect,
 * which throws, so no half-filled table is returned. catalog() keeps a single built table for the
 * life of the program.
 */
#include "analysis/proofread_catalog.h"

#include <stdexcept>

#include "proofreading_catalog.h"
#include "analysis/proofread.h"
#include "shared/safe_json.h"

namespace quenbar::proofread {

namespace {

using safe_json::Value;

// A shorter list is refused, while entries past this count are ignored.
constexpr std::size_t check_count = 15;

// Being noreturn, it lets callers use an iterator straight after the check that guards it.
[[noreturn]] void defect(const std::string& what) {
    throw std::logic_error("The proofreading catalogue is damaged: " + what);
}

const std::string& text_member(const Value& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) defect(std::string("no text ") + key);
    return it->get_ref<const std::string&>();
}

std::unordered_set<std::string> word_set(const Value& root, const char* key) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_array()) defect(std::string("no list ") + key);
    std::unordered_set<std::string> words;
    for (const Value& word : *it) {
        if (!word.is_string()) defect(std::string("a word of ") + key + " is not text");
        words.insert(word.get<std::string>());
    }
    return words;
}

}  // namespace

Catalog build_catalog(std::string_view json) {
    const std::optional<Value> root = safe_json::parse_whole(json, safe_json::Keys::refuse_repeated);
    if (!root || !root->is_object()) defect("not a JSON object");
    const auto checks = root->find("checks");
    if (checks == root->end() || !checks->is_array() || checks->size() < check_count) defect("fewer than 15 checks");

    Catalog table;
    // Only the first fifteen entries are checks; their position is the enumeration case.
    for (std::size_t i = 0; i < check_count; ++i) {
        const Value& entry = (*checks)[i];
        if (!entry.is_object()) defect("a check is not an object");
        // Tags start at one, so entry 0 becomes tag 1; check_index undoes this shift.
        const auto check = static_cast<ProofreadCheck>(i + 1);
        // The last value is true for i 13 and 14, the fourteenth and fifteenth checks.
        table.checks.push_back({check, text_member(entry, "id"), text_member(entry, "label"),
                                text_member(entry, "issue"), text_member(entry, "section"),
                                text_member(entry, "color"), i >= 13});
        // A check without a pattern stays in the check list but gets no PatternCheck, so
        // pattern_checks can be shorter and must not be indexed with check_index.
        if (!entry.contains("pattern")) continue;
        std::optional<std::string> suggest;
        // A missing suggestion is allowed, but one that is not text is a defect.
        if (entry.contains("suggest")) suggest = text_member(entry, "suggest");
        table.pattern_checks.push_back(
            {check, compile_check_pattern(text_member(entry, "pattern")), text_member(entry, "explain"), suggest});
    }
    const auto misspellings = root->find("misspellings");
    if (misspellings == root->end() || !misspellings->is_object()) defect("no misspellings");
    for (const auto& [wrong, right] : misspellings->items()) {
        if (!right.is_string()) defect("a correction is not text");
        table.misspellings.emplace(wrong, right.get<std::string>());
    }
    table.non_adverbs = word_set(*root, "nonAdverbs");
    table.stopwords = word_set(*root, "stopwords");
    return table;
}

const Catalog& catalog() {
    // A failed build throws out of the initialiser, so the next caller tries again.
    static const Catalog table = build_catalog(embedded::proofreading_catalog());
    return table;
}

}  // namespace quenbar::proofread
