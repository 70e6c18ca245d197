/*
 * Checks an AI reply's findings and builds the prompt for a second opinion on them. build_request
 * walks the findings in order, drops those whose description withdraws itself, places the evidence
 * of the others in the supplied excerpts and records their positions. Those positions are the
 * contract with apply_reply, which accepts no index that is not listed here. One malformed finding
 * refuses the reply as a whole, whereas a withdrawn one is just left out.
 */
#include "editorial/candidate_review.h"

#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "editorial/input_hash.h"
#include "editorial/spacing.h"
#include "shared/safe_json.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::candidate_review {

namespace {

constexpr uint32_t surrounding_units = 400;

// Trailing full stops and exclamation marks are stripped first, so "Omitted." and "OMITTED!!" both
// count, while "Omitted?" keeps its mark and fails the length test.
bool is_omitted_mark(std::string_view sentence) {
    while (!sentence.empty() && (sentence.back() == '.' || sentence.back() == '!')) sentence.remove_suffix(1);
    if (sentence.size() != 7) return false;
    constexpr std::string_view word = "omitted";
    for (std::size_t i = 0; i < 7; ++i) {
        char c = sentence[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Relies on build_request having tested that the description is present and a string.
bool offered(const nlohmann::json& finding) {
    const auto description = finding.find("description");
    try {
        return !withdraws(spacing::trim(description->get_ref<const std::string&>()));
    } catch (const patterns::MatchError&) {
        // An engine that gives up cannot show a withdrawal, so the reviewer decides.
        return true;
    }
}

}  // namespace

// Judges the last sentence that is not a bare "omitted" mark. In "The dates clash. Omitted." the
// mark is dropped and "The dates clash." decides. The pieces are views into the description, so no
// text is copied.
bool withdraws(std::string_view description) {
    std::vector<std::string_view> sentences;
    std::size_t from = 0;
    patterns::for_each_whole(sentence_break_pattern(), description, [&](const patterns::Span& gap) {
        if (gap.start > from) sentences.push_back(description.substr(from, gap.start - from));
        from = std::max(from, gap.end);
    });
    if (from < description.size()) sentences.push_back(description.substr(from));
    while (!sentences.empty() && is_omitted_mark(sentences.back())) sentences.pop_back();
    // An empty description, or one made of omitted marks alone, counts as withdrawn.
    if (sentences.empty()) return true;
    const std::string_view last = sentences.back();
    // Order matters: an English contrast word keeps the finding whatever else the sentence says,
    // and an English withdrawal settles it before the Italian patterns are tried.
    if (contrast_pattern().find_whole(last)) return false;
    if (withdrawal_pattern().find_whole(last)) return true;
    if (contrast_pattern_italian().find_whole(last)) return false;
    return withdrawal_pattern_italian().find_whole(last).has_value();
}

std::optional<nlohmann::json> candidate_evidence(const nlohmann::json& item,
                                                 const std::vector<ReportChapterExcerpt>& sources) {
    if (!item.is_object()) return std::nullopt;
    const auto chapter = item.find("chapterId");
    const auto quote_value = item.find("quote");
    if (chapter == item.end() || !chapter->is_string() || quote_value == item.end() || !quote_value->is_string())
        return std::nullopt;
    const std::string_view quote = spacing::trim(quote_value->get_ref<const std::string&>());
    const uint32_t length = text_helpers::utf16_length(quote);
    if (length < 8 || length > 2000 || quote.find("[\u2026]") != std::string_view::npos) return std::nullopt;
    for (const auto& source : sources) {
        // The first source with this id decides; a quote missing from it or repeated in it gives
        // none.
        if (source.id != chapter->get_ref<const std::string&>()) continue;
        if (ai_checks::occurrences(source.excerpt, quote) != 1) return std::nullopt;
        const std::string_view excerpt = source.excerpt;
        // The exactly-once test makes this first hit the quote's sole place. With a 20-unit quote
        // starting 100 units into a long excerpt, the surrounding text holds those 100 units, the
        // quote and 400 units after it.
        const std::size_t at = excerpt.find(quote);
        const std::string surrounding = std::string(ai_checks::last_units(excerpt.substr(0, at), surrounding_units)) +
                                        std::string(quote) +
                                        std::string(ai_checks::first_units(excerpt.substr(at + quote.size()),
                                                                           surrounding_units));
        return nlohmann::json{{"chapterId", source.id}, {"quote", quote}, {"surroundingText", surrounding}};
    }
    return std::nullopt;
}

// None means there is nothing to review: no group was set or the reply has no findings. If every
// finding withdraws itself, a review still comes back, with empty indices and candidates.
std::optional<EditorialCandidateReview> build_request(const EditorialAiCheck& request, const std::string& reply) {
    if (!request.reviewGroup) return std::nullopt;
    const auto value = safe_json::parse_object(reply);
    if (!value) throw CoreError::refused(ai_checks::incomplete_reply);
    const auto list = value->find("findings");
    if (list == value->end() || !list->is_array()) throw CoreError::refused(ai_checks::omitted_findings);
    if (list->empty()) return std::nullopt;
    if (list->size() > 60) throw CoreError::refused(ai_checks::unverifiable);

    EditorialCandidateReview review;
    nlohmann::json candidates = nlohmann::json::array();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& finding = (*list)[i];
        const auto description = finding.is_object() ? finding.find("description") : finding.end();
        if (description == finding.end() || !description->is_string() ||
            spacing::trim(description->get_ref<const std::string&>()).empty())
            throw CoreError::refused(ai_checks::unverifiable);
        // Skipped before its evidence is looked at, so bad evidence in a withdrawn finding does
        // not refuse the reply.
        if (!offered(finding)) continue;
        const auto evidence = finding.find("evidence");
        if (evidence == finding.end() || !evidence->is_array() || evidence->empty() || evidence->size() > 6)
            throw CoreError::refused(ai_checks::unverifiable);
        // Evidence from a "previous:" chapter may support a finding but not lead it.
        const auto& first = (*evidence)[0];
        const auto first_id = first.is_object() ? first.find("chapterId") : first.end();
        if (first_id == first.end() || !first_id->is_string() ||
            first_id->get_ref<const std::string&>().rfind("previous:", 0) == 0)
            throw CoreError::refused(ai_checks::unverifiable);
        nlohmann::json verified = nlohmann::json::array();
        for (const auto& item : *evidence) {
            auto placed = candidate_evidence(item, request.sources);
            if (!placed) throw CoreError::refused(ai_checks::unverifiable);
            verified.push_back(std::move(*placed));
        }
        nlohmann::json candidate = finding;
        // The index is the position in the full reply, not among the candidates: if the second of
        // three findings is withdrawn, the indices are 0 and 2.
        candidate["index"] = i;
        candidate["evidence"] = std::move(verified);
        candidates.push_back(std::move(candidate));
        review.indices.push_back(static_cast<uint32_t>(i));
    }
    const std::string& group = *request.reviewGroup;
    const auto& table = prompts();
    const std::string& reviewer = table[group == "POV" || group == "PROSE" ? "prose" : "story"].get_ref<const std::string&>();
    const auto focus = table["focus"].find(group);
    const nlohmann::json user{{"candidates", candidates},
                              {"editorialBrief", request.editorialBrief},
                              {"focus", focus != table["focus"].end() ? *focus : nlohmann::json()},
                              {"tool", group}};
    // The demand for retain alone matches apply_reply, which refuses an answer with other members.
    review.prompt = WritingPrompt{
        reviewer + "\nEvaluate only the selected tool. Reject a candidate about a different problem even if its quotes "
                   "are accurate. Return just one JSON object with an array named retain containing only the supplied "
                   "integer indices.",
        checks::compact_json(user), 1500, 0, true};
    return review;
}

}  // namespace quenbar::editorial::candidate_review
