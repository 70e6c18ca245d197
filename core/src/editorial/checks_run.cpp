/*
 * Gathers what a check reads, hashes it, and finds the stored result of an earlier run by such a
 * hash. prepare_run refuses a stale revision, missing permission or an oversized style sheet
 * before it builds the hash from chapters, rules, preset, language, scope and revision.
 * load_coverage accepts a stored row only if its JSON has the expected shape; otherwise it returns
 * nothing, as if no run existed.
 */
#include <variant>

#include "store/core_error.h"
#include "editorial/catalog.h"
#include "editorial/checks.h"
#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/manuscript.h"
#include "shared/safe_json.h"
#include "store/connection.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::checks {

namespace {

// These values feed the input hash, so adding, renaming or dropping a key changes the hash of
// every input with an approved rule, and stored runs stop matching. A missing sourceFindingId is
// written as null, so the key is present either way.
nlohmann::json rule_json(const StyleRule& rule) {
    return {{"approved", rule.approved},
            {"category", rule.category},
            {"id", rule.id},
            {"note", rule.note},
            {"preferred", rule.preferred},
            {"sourceFindingId", rule.sourceFindingId ? nlohmann::json(*rule.sourceFindingId) : nlohmann::json()},
            {"term", rule.term}};
}

bool is_text_list(const nlohmann::json& value) {
    if (!value.is_array()) return false;
    for (const auto& item : value)
        if (!item.is_string()) return false;
    return true;
}

}  // namespace

// The result is part of the input hash for narrower scopes, and covers_fully looks for the same
// "chapter" key in stored coverage. Keep the key names stable.
nlohmann::json scope_json(const CheckScope& scope) {
    if (const auto* chapter = std::get_if<CheckScope::chapter>(&scope.value))
        return {{"chapter", {{"chapter_id", chapter->chapterId}}}};
    if (const auto* passage = std::get_if<CheckScope::passage>(&scope.value))
        return {{"passage", {{"chapter_id", passage->chapterId}, {"quote", passage->quote}}}};
    return "manuscript";
}

RunInput prepare_run(store::Connection& connection, const std::string& book_id, Preset preset,
                     const CheckScope& scope, uint32_t revision) {
    const ManuscriptSettings project = manuscript::load_project(connection, book_id);
    if (manuscript::current_revision(connection, book_id) != revision)
        throw CoreError::refused("The manuscript changed. Refresh and try again.");
    if (!project.consentAtMs)
        throw CoreError::refused("Record permission to process this manuscript before running analysis.");
    RunInput input;
    input.language = project.manuscriptLanguage;
    input.chapters = store::chapter_texts(connection, book_id);
    // Rules not yet approved stay out of both the check and the hash, so editing a draft rule
    // keeps earlier results valid.
    for (auto& rule : findings::load_style_sheet(connection, book_id))
        if (rule.approved) input.rules.push_back(std::move(rule));
    // The limit applies to the serialized rules in UTF-16 units, not to bytes: 30000 passes and
    // 30001 is refused.
    if (text_helpers::utf16_length(findings::style_rules_json(input.rules)) > 30000)
        throw CoreError::refused("Shorten the approved style sheet before running a preflight (30,000 characters maximum).");

    // Arrays keep the chapter order, so moving or retitling a chapter changes the hash just as
    // editing its text does.
    nlohmann::json chapters = nlohmann::json::array();
    for (const auto& chapter : input.chapters)
        chapters.push_back(nlohmann::json::array({chapter.id, chapter.title, chapter.content_html}));
    nlohmann::json rules = nlohmann::json::array();
    for (const auto& rule : input.rules) rules.push_back(rule_json(rule));
    // The editor tag is hashed too: changing one of these strings drops the stored results of the
    // presets that use it and leaves the others alone.
    nlohmann::json inner = nlohmann::json::array(
        {chapters, catalog::preset_id(preset), rules, input.language + "/auto",
         preset == Preset::style ? "editor-style-v3" : "editor-v2"});
    // A whole-manuscript run adds no scope element, so its list has five entries and a chapter or
    // passage run has six.
    if (!std::holds_alternative<CheckScope::manuscript>(scope.value)) inner.push_back(scope_json(scope));
    input.input_hash = input_hash(nlohmann::json::array({input_hash(inner), revision, ""}));
    return input;
}

std::optional<CheckOutcome> load_coverage(store::Connection& connection, const std::string& book_id,
                                          const std::string& input_hash) {
    const auto row = store::read_one(connection,
                                     "SELECT status,coverage FROM editorial_run WHERE project_id=?1 AND input_hash=?2 "
                                     "AND status IN ('complete','skipped')",
                                     {book_id, input_hash}, [](const store::Row& r) {
                                         return std::pair(r.text(0), r.optional_text(1));
                                     });
    if (!row || !row->second) return std::nullopt;
    const auto coverage = safe_json::parse_whole(*row->second);
    if (!coverage || !coverage->is_object()) return std::nullopt;
    const auto ids = coverage->find("findingIds");
    const auto display = coverage->find("display");
    // The shapes are tested before the typed reads below, which would throw on a wrong type. An
    // empty list is valid and means no findings.
    if (ids == coverage->end() || !is_text_list(*ids)) return std::nullopt;
    if (display == coverage->end() || !display->is_object()) return std::nullopt;
    const auto complete = display->find("complete");
    const auto lines = display->find("lines");
    if (complete == display->end() || !complete->is_boolean() || lines == display->end() || !is_text_list(*lines))
        return std::nullopt;
    CheckOutcome outcome;
    // The query lets through only two statuses, so anything other than "complete" here is
    // "skipped".
    outcome.status = row->first == "complete" ? StepStatus::cached : StepStatus::skipped;
    outcome.findingIds = ids->get<std::vector<std::string>>();
    outcome.coverage = CheckCoverage{complete->get<bool>(), lines->get<std::vector<std::string>>()};
    return outcome;
}

}  // namespace quenbar::editorial::checks
