/*
 * Turns the facts quoted from the passages into comparison requests, and the model's answers into
 * contradiction findings. Facts are grouped by subject, each group is cut into batches of limited
 * weight, and the batches wait in a queue on the scan's state. next_comparison takes one batch per
 * call and makes it the pending request; accept_comparison maps the row numbers in the reply back
 * to facts. The plan is made once, at the first call, so the facts must be complete by then. When
 * the queue is empty the collected findings become the final report.
 */
#include <algorithm>
#include <map>

#include "ai/ai_reports/full_steps.h"
#include "ai/ai_reports/language.h"
#include "store/core_error.h"
#include "localization/localization.h"
#include "ai/story_ai_passage.h"
#include "shared/text.h"
#include "shared/text_helpers.h"

namespace quenbar::ai_reports::full {

namespace {

// The sum must stay below this value for a row to join the running batch: a total of 3800 still
// fits, 3801 starts a new batch.
constexpr uint64_t batch_weight_limit = 3801;
// Counts findings over the whole scan, not per reply.
constexpr std::size_t max_scan_findings = 30;

// Lower case, words split at white space and joined by single spaces.
std::string group_key(const std::string& subject) {
    // "  Anna MARIA " and "anna  maria" both give "anna maria", so they land in one group.
    const std::string lower = text::to_lower(subject);
    std::string key;
    std::string word;
    const auto flush = [&] {
        if (word.empty()) return;
        if (!key.empty()) key += ' ';
        key += word;
        word.clear();
    };
    for (std::size_t pos = 0; pos < lower.size();) {
        const std::size_t start = pos;
        // next_char moves pos past the character, so start to pos covers its bytes and a
        // multi-byte character is copied whole.
        const char32_t c = text_helpers::next_char(lower, pos);
        if (text_helpers::is_white_space(c)) flush();
        else word.append(lower, start, pos - start);
    }
    // The last word has no white space after it to trigger the flush inside the loop.
    flush();
    return key;
}

// Cuts one subject's facts into batches that overlap. A new batch opens with two rows carried
// over, so a later fact still meets earlier ones. With five rows of weight 1000 and one aspect,
// rows 0, 1, 2 fill the first batch; row 3 would make 4000, so the next is 0, 2, 3 and the last is
// 0, 3, 4.
std::vector<std::vector<std::size_t>> group_batches(const FullAiReport& scan, std::vector<std::size_t> group) {
    const auto& facts = scan.state.facts;
    // Brings rows with the same aspect together, so likely conflicts share a batch; equal aspects
    // keep the order in which the facts were read.
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
        const std::string& x = facts[a].fact.aspect;
        const std::string& y = facts[b].fact.aspect;
        return x != y ? x < y : a < b;
    });
    // Weighs the row exactly as build_step will send it, with its number, JSON punctuation and
    // line feed.
    const auto weight = [&](std::size_t index) { return story_ai::text_weight(fact_row(index, facts[index])); };

    std::vector<std::vector<std::size_t>> batches;
    std::vector<std::size_t> current;
    uint64_t running = 0;
    for (std::size_t k = 0; k < group.size(); ++k) {
        const std::size_t f = group[k];
        const uint64_t w = weight(f);
        if (running + w < batch_weight_limit) {
            current.push_back(f);
            running += w;
            continue;
        }
        batches.push_back(current);
        // The anchor is the earliest row with the same aspect as the new one. If the new row is
        // the first of its aspect, the group's first row serves instead.
        std::size_t anchor = group.front();
        for (std::size_t j = 0; j < k; ++j) {
            if (facts[group[j]].fact.aspect == facts[f].fact.aspect) {
                anchor = group[j];
                break;
            }
        }
        current = {anchor};
        // Skipped when the previous row is already the anchor, which would otherwise appear twice.
        if (k > 0 && group[k - 1] != anchor) current.push_back(group[k - 1]);
        current.push_back(f);
        running = 0;
        // The carried rows count toward the new batch, so the sum is taken afresh rather than
        // started at the new row's weight.
        for (const std::size_t index : current) running += weight(index);
    }
    // A lone row has nothing to be compared with.
    if (current.size() >= 2) batches.push_back(std::move(current));
    return batches;
}

// Fills the queue from the facts. Groups come out of the map in key order, so the same facts give
// the same queue.
void plan_comparisons(FullAiReport& scan) {
    FullReportScanState& state = scan.state;
    std::map<std::string, std::vector<std::size_t>> groups;
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (std::size_t i = 0; i < state.facts.size(); ++i) {
        const ScanFact& fact = state.facts[i];
        std::string key = group_key(fact.fact.subject);
        // Passages overlap, so the same quote is often read twice.
        if (!seen.emplace(key, fact.chapter, fact.fact.quote).second) continue;
        // The key may be moved here because seen took its own copy above.
        groups[std::move(key)].push_back(i);
    }
    std::vector<std::vector<std::vector<std::size_t>>> per_group;
    for (auto& [key, members] : groups)
        if (members.size() >= 2) per_group.push_back(group_batches(scan, std::move(members)));
    // Takes one batch from each group per round, so each subject gets its first comparison before
    // any gets its second. Groups with batches A1, A2, A3 and B1 are queued as A1, B1, A2, A3. The
    // first round that adds nothing ends the loop.
    for (std::size_t round = 0;; ++round) {
        bool any = false;
        for (const auto& batches : per_group) {
            if (round < batches.size()) {
                state.comparison_queue.push_back(batches[round]);
                any = true;
            }
        }
        if (!any) break;
    }
    state.comparisons_planned = true;
}

std::string result_summary(const FullAiReport& scan) {
    const bool found = !scan.state.issues.empty();
    if (language::is_spanish(scan.language))
        return found ? "Revisa los hallazgos y las citas del manuscrito que los respaldan."
                     : "No se encontraron contradicciones respaldadas por citas del manuscrito.";
    return localization::translate(found ? "Review the findings and their source passages."
                                         : "No contradictions with matching source passages were found.");
}

// Reads a row number from the reply and returns the fact index, one lower, since fact_row numbers
// rows from 1: row 7 is fact 6. Text, fractions, and rows that were not in this batch give
// nothing.
std::optional<std::size_t> reference(const safe_json::Value& issue, const char* key,
                                     const std::vector<std::size_t>& batch) {
    const auto it = issue.find(key);
    if (it == issue.end() || !it->is_number_integer()) return std::nullopt;
    // Zero and negative numbers must go before the subtraction below, which would wrap them to a
    // huge index.
    if (it->is_number_unsigned() ? it->get<uint64_t>() < 1 : it->get<int64_t>() < 1) return std::nullopt;
    const std::size_t index = static_cast<std::size_t>(it->get<uint64_t>() - 1);
    if (std::find(batch.begin(), batch.end(), index) == batch.end()) return std::nullopt;
    return index;
}

// Blank text counts as missing; other text is returned untrimmed.
std::optional<std::string> issue_text(const safe_json::Value& issue, const char* key) {
    const auto it = issue.find(key);
    if (it == issue.end() || !it->is_string()) return std::nullopt;
    std::string text = it->get<std::string>();
    if (text_helpers::trim_white_space(text).empty()) return std::nullopt;
    return text;
}

}  // namespace

std::string fact_row(std::size_t index, const ScanFact& fact) {
    const safe_json::Value row = safe_json::Value::array(
        {index + 1, fact.chapter, fact.fact.subject, fact.fact.aspect, fact.fact.quote});
    // Invalid UTF-8 is replaced instead of making dump throw, and line feeds inside a quote are
    // escaped, so each fact stays on one line.
    return row.dump(-1, ' ', false, safe_json::Value::error_handler_t::replace) + "\n";
}

// True means a request is now pending; false means the final report has been written, with an
// empty issues list if nothing was found.
bool next_comparison(FullAiReport& scan) {
    FullReportScanState& state = scan.state;
    if (!state.comparisons_planned) plan_comparisons(scan);
    if (!state.comparison_queue.empty()) {
        ScanRequest request{.kind = ScanRequest::Kind::Compare, .batch = std::move(state.comparison_queue.front())};
        // From here the batch lives in the pending request alone. A refused reply leaves that
        // request in place, so the batch is not lost.
        state.comparison_queue.pop_front();
        state.pending_request = std::move(request);
        return true;
    }
    safe_json::Value issues = safe_json::Value::array();
    for (const auto& issue : state.issues) issues.push_back(issue);
    state.final_report = safe_json::write(safe_json::Value{{"issues", std::move(issues)}, {"summary", result_summary(scan)}});
    return false;
}

// Returns false when the language check wants another answer: nothing is stored then, and
// accept_reply keeps the request pending. Unusable issues are skipped one by one, while a reply
// whose issues are all unusable is refused.
bool accept_comparison(FullAiReport& scan, const std::string& reply) {
    FullReportScanState& state = scan.state;
    const std::vector<std::size_t>& batch = state.pending_request->batch;
    const auto object = safe_json::parse_object(reply);
    if (!object) throw CoreError::refused(localization::text(incomplete_report));
    const auto issues = object->find("issues");
    if (issues == object->end() || !issues->is_array())
        throw CoreError::refused(localization::text("The model returned an incomplete continuity comparison."));

    std::vector<safe_json::Value> accepted;
    std::set<std::pair<std::size_t, std::size_t>> pairs;
    bool referenced = false;
    for (const auto& issue : *issues) {
        if (!issue.is_object()) continue;
        const auto first = reference(issue, "first", batch);
        const auto second = reference(issue, "second", batch);
        if (!first || !second) continue;
        const auto title = issue_text(issue, "title");
        const auto description = issue_text(issue, "description");
        const auto suggestion = issue_text(issue, "suggestion");
        if (!title || !description || !suggestion) continue;
        if (*first == *second) continue;
        const ScanFact& a = state.facts[*first];
        const ScanFact& b = state.facts[*second];
        if (a.chapter == b.chapter && a.fact.quote == b.fact.quote) continue;
        // The lower index goes first, so rows given as 7 and 2 or as 2 and 7 count as the same
        // pair.
        const std::pair pair{std::min(*first, *second), std::max(*first, *second)};
        // Set before the limit and the repeat check, so a reply that merely repeats known pairs,
        // or arrives when 30 findings are held, is still accepted.
        referenced = true;
        if (accepted.size() + state.issues.size() >= max_scan_findings) continue;
        if (state.reported_pairs.count(pair) || pairs.count(pair)) continue;
        accepted.push_back(safe_json::Value{{"chapter", a.chapter},
                                            {"conflictsWithChapter", b.chapter},
                                            {"conflictsWithQuote", b.fact.quote},
                                            {"description", *description},
                                            {"kind", "contradiction"},
                                            {"quote", a.fact.quote},
                                            {"severity", "major"},
                                            {"suggestion", *suggestion},
                                            {"title", *title},
                                            {"type", "continuity"}});
        pairs.insert(pair);
    }
    if (!issues->empty() && !referenced)
        throw CoreError::refused(localization::text("The model's continuity comparison did not reference its evidence."));
    // Must come before the two updates below, or a repeated answer would find its pairs already
    // reported.
    if (language::check_spanish(scan.language, state.language_retry_asked, accepted)) return false;
    for (auto& finding : accepted) state.issues.push_back(std::move(finding));
    state.reported_pairs.insert(pairs.begin(), pairs.end());
    return true;
}

}  // namespace quenbar::ai_reports::full
