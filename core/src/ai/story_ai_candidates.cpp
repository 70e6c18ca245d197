/*
 * Keeps each book's story-bible suggestions, the pending candidates and the ids already decided,
 * as one JSON document in a setting. Loading passes through read_candidate and read_fact, which
 * accept objects or positional arrays, while writing produces objects for candidates and facts.
 * One unreadable part makes the whole document a damaged value. select_facts and
 * prune_chapter_candidates tie facts and candidates to text that really occurs in a chapter, and
 * first_pending limits how many are handed out.
 */
#include "ai/story_ai_candidates.h"

#include "store/queries.h"
#include "store/settings.h"
#include "ai/story_ai_damaged.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::story_ai {
namespace {

constexpr std::size_t max_facts = 4;
// Counted in characters after trimming, so padding with spaces doesn't help a short quote through.
constexpr std::size_t min_quote_chars = 12;
constexpr std::size_t listed_pending = 30;

// The named string members of an object (each required, other members skipped), or the
// values of an array of exactly that many strings.
std::optional<std::vector<std::string>> read_strings(const safe_json::Value& value,
                                                     const std::vector<const char*>& names) {
    std::vector<std::string> out;
    // In the array form the position decides the meaning, so the order of names at the call site
    // is part of the stored format.
    if (value.is_array()) {
        if (value.size() != names.size()) return std::nullopt;
        for (const auto& item : value) {
            if (!item.is_string()) return std::nullopt;
            out.push_back(item.get<std::string>());
        }
        return out;
    }
    if (!value.is_object()) return std::nullopt;
    for (const char* name : names) {
        const auto it = value.find(name);
        if (it == value.end() || !it->is_string()) return std::nullopt;
        out.push_back(it->get<std::string>());
    }
    return out;
}

}  // namespace

// Trimming and lowercasing give spelling variants one key: kind "character" with " Anna " or
// "ANNA" becomes "character:anna".
std::string entity_key(const std::string& kind, std::string_view name) {
    return kind + ":" + text::to_lower(text_helpers::trim_white_space(name));
}

nlohmann::ordered_json candidate_json(const BibleCandidate& candidate) {
    auto facts = nlohmann::ordered_json::array();
    for (const auto& fact : candidate.facts)
        facts.push_back({{"attribute", fact.attribute}, {"value", fact.value}, {"quote", fact.quote}});
    return {{"id", candidate.id},       {"chapter_id", candidate.chapterId}, {"chapter_title", candidate.chapterTitle},
            {"kind", candidate.kind},   {"name", candidate.name},            {"evidence", candidate.evidence},
            {"facts", std::move(facts)}};
}

std::optional<BibleFact> read_fact(const safe_json::Value& value) {
    const auto texts = read_strings(value, {"attribute", "value", "quote"});
    if (!texts) return std::nullopt;
    return BibleFact{(*texts)[0], (*texts)[1], (*texts)[2]};
}

// The array form is the six strings in the order of names, then the facts, which is why it must
// hold exactly seven values. A new field has to be added to names, to both counts, to the
// initializer below and to candidate_json together.
std::optional<BibleCandidate> read_candidate(const safe_json::Value& value) {
    static const std::vector<const char*> names{"id", "chapter_id", "chapter_title", "kind", "name", "evidence"};
    const safe_json::Value* facts = nullptr;
    std::vector<std::string> texts;
    if (value.is_array()) {
        if (value.size() != 7) return std::nullopt;
        for (std::size_t i = 0; i < 6; ++i) {
            if (!value[i].is_string()) return std::nullopt;
            texts.push_back(value[i].get<std::string>());
        }
        facts = &value[6];
    } else if (value.is_object()) {
        const auto read = read_strings(value, names);
        const auto it = value.find("facts");
        if (!read || it == value.end()) return std::nullopt;
        texts = *read;
        // Points into value rather than copying, so it is good only while value lives.
        facts = &*it;
    } else {
        return std::nullopt;
    }
    if (!facts->is_array()) return std::nullopt;
    BibleCandidate candidate{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], {}};
    for (const auto& item : *facts) {
        auto fact = read_fact(item);
        // A single bad fact rejects the candidate. This reads stored data, whereas select_facts
        // simply passes over facts it can't use.
        if (!fact) return std::nullopt;
        candidate.facts.push_back(std::move(*fact));
    }
    return candidate;
}

std::vector<BibleFact> select_facts(const safe_json::Value* attributes, std::string_view passage) {
    std::vector<BibleFact> facts;
    if (!attributes || !attributes->is_array()) return facts;
    for (const auto& item : *attributes) {
        // The cap counts facts kept, not items looked at: if the first two of six fail the tests
        // below, the other four can still all be taken, in their given order.
        if (facts.size() == max_facts) break;
        auto fact = read_fact(item);
        if (!fact) continue;
        // "short quote" has 11 characters and is dropped.
        if (text_helpers::scalar_count(text_helpers::trim_white_space(fact->quote)) < min_quote_chars) continue;
        // The quote is searched for untrimmed and must match exactly, the same test that
        // prune_chapter_candidates and add_entry apply later.
        if (passage.find(fact->quote) == std::string_view::npos) continue;
        if (text_helpers::trim_white_space(fact->attribute).empty() || text_helpers::trim_white_space(fact->value).empty())
            continue;
        facts.push_back(std::move(*fact));
    }
    return facts;
}

// Brings the candidates of one chapter in line with its new text; those of other chapters are left
// alone. A lost quote costs only its fact, while lost evidence removes the candidate. One whose
// evidence remains stays pending even with no facts left.
void prune_chapter_candidates(std::vector<BibleCandidate>& pending, const std::string& chapter_id,
                              std::string_view chapter_text) {
    const auto occurs = [&](const std::string& text) { return chapter_text.find(text) != std::string_view::npos; };
    std::erase_if(pending, [&](BibleCandidate& candidate) {
        if (candidate.chapterId != chapter_id) return false;
        std::erase_if(candidate.facts, [&](const BibleFact& fact) { return !occurs(fact.quote); });
        return !occurs(candidate.evidence);
    });
}

std::string suggestions_key(const std::string& book_id) { return "ai.bible.suggestions:" + book_id; }

Suggestions load_suggestions(store::Connection& connection, const std::string& book_id) {
    store::project_summary(connection, book_id);
    const std::string key = suggestions_key(book_id);
    const auto stored = store::get_setting(connection, key);
    Suggestions document;
    // Nothing stored yet is an ordinary state and gives an empty document, unlike stored text that
    // can't be read.
    if (!stored) return document;
    const auto unreadable = [&] {
        return DamagedValue(key, CoreError::refused("The saved story bible suggestions could not be read."));
    };
    // A repeated key is refused, since it would leave open which of the two values counts.
    const auto value = safe_json::parse_whole(*stored, safe_json::Keys::refuse_repeated);
    if (!value) throw unreadable();
    const safe_json::Value* pending = nullptr;
    const safe_json::Value* decided = nullptr;
    // The array form is pending first, then decided. Both forms end in the same two pointers, so
    // the checks below are shared.
    if (value->is_array() && value->size() == 2) {
        pending = &(*value)[0];
        decided = &(*value)[1];
    } else if (value->is_object() && value->contains("pending") && value->contains("decided")) {
        pending = &value->at("pending");
        decided = &value->at("decided");
    } else {
        throw unreadable();
    }
    if (!pending->is_array() || !decided->is_array()) throw unreadable();
    for (const auto& item : *pending) {
        auto candidate = read_candidate(item);
        // Skipping the bad item instead would lose it for good at the next save_suggestions, which
        // rewrites the whole document.
        if (!candidate) throw unreadable();
        document.pending.push_back(std::move(*candidate));
    }
    for (const auto& item : *decided) {
        if (!item.is_string()) throw unreadable();
        document.decided.insert(item.get<std::string>());
    }
    return document;
}

std::string write_suggestions(const Suggestions& document) {
    auto pending = nlohmann::ordered_json::array();
    for (const auto& candidate : document.pending) pending.push_back(candidate_json(candidate));
    nlohmann::ordered_json value{{"pending", std::move(pending)}, {"decided", document.decided}};
    // Invalid UTF-8 is replaced rather than allowed to make dump throw, so one bad byte in a quote
    // can't block saving.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void save_suggestions(store::Connection& connection, const std::string& book_id, const Suggestions& document) {
    store::set_setting(connection, suggestions_key(book_id), write_suggestions(document));
}

// Takes from the front in stored order. With 45 pending, 30 are returned, and the rest move up as
// earlier ones are settled.
std::vector<BibleCandidate> first_pending(const Suggestions& document) {
    const std::size_t n = std::min(document.pending.size(), listed_pending);
    return {document.pending.begin(), document.pending.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<BibleCandidate> scan_suggestions(store::Library& library, const std::string& book_id) {
    // Loading happens inside the callback so that a DamagedValue thrown by load_suggestions passes
    // through guard_damaged.
    return guard_damaged(library, book_id,
                         [&](store::Connection& c) { return first_pending(load_suggestions(c, book_id)); });
}

}  // namespace quenbar::story_ai
