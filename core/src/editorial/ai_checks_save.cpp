/*
 * Turns an AI check's reply into stored findings and one run row, or refuses it. The reply is
 * parsed first; then, under the library lock and in one transaction, the request is rebuilt from
 * present data and its hash compared with the caller's. Findings whose evidence can be located are
 * inserted or refreshed, the others are counted, and that count goes into the coverage saved with
 * the run. The commit comes last, after every check that can refuse.
 */
#include <set>

#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "editorial/catalog.h"
#include "editorial/checks.h"
#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/spacing.h"
#include "shared/safe_json.h"
#include "store/connection.h"
#include "store/ids.h"
#include "store/library.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::ai_checks {

namespace {

constexpr std::size_t most_findings = 60;
constexpr std::size_t most_evidence = 6;

std::string text_of(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The trimmed quote must be 8 to 2000 UTF-16 units long, stand in the text supplied for the named
// chapter and occur exactly once in that chapter's full text. Two occurrences give none, because
// the quote would not tell which place is meant.
std::optional<Evidence> accept(const nlohmann::json& item, const std::vector<SuppliedChapter>& chapters) {
    const std::string chapter_id = text_of(item, "chapterId");
    const std::string quote(spacing::trim(text_of(item, "quote")));
    const uint32_t length = text_helpers::utf16_length(quote);
    if (quote.empty() || length < 8 || length > 2000 || quote.find("[\u2026]") != std::string::npos) return std::nullopt;
    for (const auto& chapter : chapters)
        if (chapter.id == chapter_id && chapter.supplied.find(quote) != std::string::npos &&
            occurrences(chapter.full, quote) == 1)
            return Evidence{chapter.id, chapter.title, quote, std::nullopt};
    return std::nullopt;
}

// Matches the exact lower-case words; a missing severity or "Major" becomes a note.
Severity severity_of(const std::string& text) {
    if (text == "major") return Severity::major;
    if (text == "minor") return Severity::minor;
    return Severity::note;
}

}  // namespace

CheckOutcome apply_result(store::Library& library, const std::string& book_id, Preset preset,
                          const CheckScope& scope, uint32_t revision, const std::string& instructions,
                          const std::string& input_hash, const std::string& reply) {
    const auto value = safe_json::parse_object(reply);
    if (!value) throw CoreError::refused(incomplete_reply);
    const auto list = value->find("findings");
    if (list == value->end() || !list->is_array()) throw CoreError::refused(omitted_findings);

    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const BuiltRequest built = build_request(connection, book_id, preset, scope, revision, instructions);
    // The reply answers a request that the present data no longer produces, so nothing from it is
    // stored.
    if (built.check.inputHash != input_hash) throw CoreError::refused(changed_during_ai_check);
    // When the rebuilt request already carries a result, that one is returned before the first
    // write and this reply is dropped.
    if (built.check.cachedResult) return *built.check.cachedResult;

    const std::string id_text = catalog::preset_id(preset);
    std::set<std::string> keys;
    std::vector<std::string> ids;
    uint64_t omitted = 0;
    std::size_t position = 0;
    for (const auto& finding : *list) {
        // Entries are counted before they are checked, good or bad: of 63 findings the last three
        // are omitted even if earlier ones were rejected.
        if (position++ >= most_findings) {
            ++omitted;
            continue;
        }
        const auto evidence_list = finding.is_object() ? finding.find("evidence") : finding.end();
        if (evidence_list == finding.end() || !evidence_list->is_array()) {
            ++omitted;
            continue;
        }
        std::vector<Evidence> accepted;
        // Just the first six items are looked up, yet the size test below compares with the whole
        // list: seven good items give six accepted, so the finding is omitted rather than saved
        // with part of its evidence.
        for (std::size_t i = 0; i < evidence_list->size() && i < most_evidence; ++i)
            if (auto item = accept((*evidence_list)[i], built.chapters)) accepted.push_back(std::move(*item));
        const std::string title(spacing::trim(text_of(finding, "title")));
        const std::string description(spacing::trim(text_of(finding, "description")));
        // A finding is anchored first in the current manuscript, with all of its evidence.
        if (accepted.empty() || accepted.front().chapterId.rfind("previous:", 0) == 0 ||
            accepted.size() != evidence_list->size() || title.empty() || description.empty()) {
            ++omitted;
            continue;
        }
        const nlohmann::json evidence_json = findings::evidence_json(accepted);
        // The key covers the preset and the evidence but not the title or description, so a later
        // run that words the same problem differently finds the stored finding again.
        const std::string key = checks::input_hash(nlohmann::json::array({"ai", id_text, evidence_json}));
        // A repeat within one reply is dropped without counting as omitted; the first one stands.
        if (!keys.insert(key).second) continue;
        // A known finding keeps its stored title, description and severity; this update touches
        // its last seen revision and evidence, and its id still joins the run.
        if (const auto existing = findings::id_for_key(connection, book_id, key)) {
            store::execute(connection, "UPDATE editorial_finding SET last_seen_revision=?2,evidence=?3 WHERE id=?1",
                           {*existing, revision, checks::compact_json(evidence_json)});
            ids.push_back(*existing);
            continue;
        }
        const auto category = finding.find("category");
        auto event = findings::history_event("preflight", "source_ai");
        event["preset"] = id_text;
        ids.push_back(findings::insert_finding(
            connection, book_id, key, title, description,
            category != finding.end() && category->is_string() ? category->get<std::string>() : "editorial",
            severity_of(text_of(finding, "severity")), accepted, text_of(finding, "suggestion"), revision, event));
    }
    // An empty list is a valid result and is saved as a run, but a reply with three findings of
    // which none survives is refused.
    if (!list->empty() && ids.empty()) throw CoreError::refused(unverifiable);

    std::vector<std::string> lines{built.check.coverage};
    if (omitted != 0)
        lines.push_back(std::to_string(omitted) +
                        " findings omitted because their evidence was incomplete or outside the reviewed text.");
    // Nothing omitted is not enough: the request must also have covered the whole manuscript.
    const bool complete = omitted == 0 && built.whole_manuscript;
    const nlohmann::json coverage{{"complete", complete},
                                  {"display", {{"complete", complete}, {"lines", lines}}},
                                  {"findingIds", ids},
                                  {"readChapters", built.chapters.size()},
                                  {"scope", checks::scope_json(scope)},
                                  {"unanchoredMatches", omitted}};
    const auto summary = value->find("summary");
    // A row of this input that no longer reads stands for no run; it would make the
    // insert fail on the one-row-per-input rule, so it gives way to the new one.
    store::execute(connection, "DELETE FROM editorial_run WHERE project_id=?1 AND input_hash=?2", {book_id, input_hash});
    // One time, held at zero or above, serves as both created_at and finished_at through ?8.
    const int64_t now = std::max<int64_t>(0, store::now_ms());
    store::execute(connection,
                   "INSERT INTO editorial_run(id,project_id,revision,preset,input_hash,status,summary,coverage,"
                   "created_at,finished_at) VALUES(?1,?2,?3,?4,?5,'complete',?6,?7,?8,?8)",
                   {store::new_id(), book_id, revision, id_text, input_hash,
                    summary != value->end() && summary->is_string() ? summary->get<std::string>()
                                                                    : std::string("Editorial check complete."),
                    checks::compact_json(coverage), now});
    transaction.commit();
    return CheckOutcome{StepStatus::complete, ids, CheckCoverage{complete, lines}};
}

}  // namespace quenbar::editorial::ai_checks
