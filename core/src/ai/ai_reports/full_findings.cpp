/*
 * Checks the model's continuity findings against the manuscript and reads the writer's stored
 * decisions on them. match_findings loads the chapters, lets locate_findings search for the
 * quotes, and files the results in a table by finding key and quotes. It then walks the reply's
 * own list, where conflict_notes looks up each finding, uses up its table entry and rewrites its
 * conflict members. The lookup works because both sides build the key with finding_key from the
 * same untouched members.
 */
#include "ai/ai_reports/full_findings.h"

#include <set>

#include "ai/ai_reports/chapter_ref.h"
#include "store/core_error.h"
#include "store/settings.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "ai/writing_ai/locate_quote.h"
#include "localization/localization.h"

namespace quenbar::ai_reports {

namespace {

// A member that is not a string reads as empty text.
std::string member_text(const safe_json::Value& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(const std::string& text) { return std::string(text_helpers::trim_white_space(text)); }

}  // namespace

// Members are joined untrimmed and a missing one counts as empty, so a finding with just the title
// "Age" gives "::Age::". The conflict members stay out of the key, so rewriting them in
// conflict_notes does not detach a stored decision.
std::string finding_key(const safe_json::Value& finding) {
    return member_text(finding, "chapter") + "::" + member_text(finding, "title") + "::" +
           member_text(finding, "description");
}

// Reads all decisions or none: a value that is not one of the three known words refuses the whole
// set instead of being skipped.
std::map<std::string, GuardianDecision> guardian_decisions(store::Connection& connection, const std::string& book_id) {
    const auto stored = store::get_setting(connection, "ai.guardian.decisions:" + book_id);
    std::map<std::string, GuardianDecision> decisions;
    if (!stored) return decisions;
    const CoreError unreadable = CoreError::refused(localization::text("Saved continuity decisions could not be read."));
    const auto value = safe_json::parse_whole(*stored);
    if (!value || !value->is_object()) throw unreadable;
    for (const auto& [key, decision] : value->items()) {
        if (!decision.is_string()) throw unreadable;
        const std::string text = decision.get<std::string>();
        if (text == "fixed") decisions[key] = GuardianDecision::fixed;
        else if (text == "intentional") decisions[key] = GuardianDecision::intentional;
        else if (text == "dismissed") decisions[key] = GuardianDecision::dismissed;
        else throw unreadable;
    }
    return decisions;
}

}  // namespace quenbar::ai_reports

namespace quenbar::ai_reports::full {

namespace {

bool same_passage(const StorySource& a, const StorySource& b) {
    return a.chapterId == b.chapterId && a.span == b.span;
}

// Both texts are trimmed before the quote is looked for.
std::optional<StorySource> locate(const std::vector<bible::ChapterText>& chapters, const std::string& reference,
                                  const std::string& quote) {
    return writing_ai::locate_quote(chapters, trimmed(reference), trimmed(quote));
}

}  // namespace

std::vector<LocatedFinding> locate_findings(const std::vector<bible::ChapterText>& chapters,
                                            const safe_json::Value& findings) {
    std::vector<LocatedFinding> accepted;
    if (!findings.is_array()) return accepted;
    std::set<std::tuple<std::string, uint32_t, uint32_t, uint32_t, std::string>> seen;
    for (const auto& finding : findings) {
        // Counts accepted findings, so rejected ones do not use up places.
        if (accepted.size() >= max_located_findings) break;
        const auto quote = locate(chapters, member_text(finding, "chapter"), member_text(finding, "quote"));
        if (!quote) continue;
        const auto conflict =
            locate(chapters, member_text(finding, "conflictsWithChapter"), member_text(finding, "conflictsWithQuote"));
        // A finding needs a second passage, different from the first, unless its kind is "query";
        // a query may stay with no conflict located.
        if (trimmed(member_text(finding, "kind")) != "query") {
            if (!conflict || same_passage(*quote, *conflict)) continue;
        }
        const std::string title = trimmed(member_text(finding, "title"));
        if (title.empty()) continue;
        // Two findings at the same place whose titles differ just in case, such as "Wrong Age" and
        // "wrong age", are one; the first in the list wins, whatever its description says.
        if (!seen.emplace(quote->chapterId, quote->span.block, quote->span.start, quote->span.end, text::to_lower(title)).second)
            continue;
        accepted.push_back(LocatedFinding{finding_key(finding), title, trimmed(member_text(finding, "description")),
                                          trimmed(member_text(finding, "suggestion")),
                                          trimmed(member_text(finding, "severity")), *quote, conflict});
    }
    return accepted;
}

bool conflict_notes(LocatedTable& table, safe_json::Value& finding) {
    const std::string key = finding_key(finding);
    const std::string quote = trimmed(member_text(finding, "quote"));
    std::optional<std::string> conflicting;
    // An absent or empty conflicting quote becomes no value, matching the table key of a finding
    // without a located conflict.
    if (const std::string c = member_text(finding, "conflictsWithQuote"); !c.empty()) conflicting = trimmed(c);

    auto entry = table.find({key, quote, conflicting});
    // A query may name a conflicting quote that could not be located. Its table entry then carries
    // no conflict, so the first lookup misses and this one finds it.
    if (entry == table.end() && member_text(finding, "kind") == "query") entry = table.find({key, quote, std::nullopt});
    if (entry == table.end()) return false;
    // Taken out before the erase, which destroys the entry. Erasing keeps a repeated finding from
    // matching a second time.
    const LocatedFinding located = std::move(entry->second);
    table.erase(entry);

    if (located.conflict) {
        finding["conflictsWithChapter"] = located.conflict->chapterTitle;
        finding["conflictsWithQuote"] = located.conflict->quote;
        finding["conflictsWith"] = located.conflict->chapterTitle + " \u2014 " + located.conflict->quote;
    } else {
        // No conflict was located, so the model's unconfirmed claim is removed rather than shown.
        finding.erase("conflictsWith");
        finding.erase("conflictsWithChapter");
        finding.erase("conflictsWithQuote");
    }
    return true;
}

void match_findings(store::Connection& connection, const std::string& book_id, safe_json::Value& reply) {
    const auto issues = reply.is_object() ? reply.find("issues") : reply.end();
    if (!reply.is_object() || issues == reply.end() || !issues->is_array())
        throw CoreError::refused(localization::text("The model omitted its continuity findings."));
    // An empty list is a valid result; it is left as it is and the chapters are not loaded.
    if (issues->empty()) return;

    const auto chapters = bible::load_chapter_html(connection, book_id, std::nullopt);
    LocatedTable table;
    for (LocatedFinding& located : locate_findings(chapters, *issues)) {
        std::optional<std::string> conflicting;
        if (located.conflict) conflicting = located.conflict->quote;
        const std::string quote = located.quote.quote;
        table.insert_or_assign({located.key, quote, conflicting}, std::move(located));
    }
    if (table.empty())
        throw CoreError::refused(localization::text("The continuity findings could not be matched to your manuscript. Run the scan again or change providers."));

    safe_json::Value kept = safe_json::Value::array();
    std::size_t dropped = 0;
    // Works on a copy, because conflict_notes changes the finding it is given.
    for (safe_json::Value finding : *issues) {
        if (finding.is_object() && conflict_notes(table, finding)) kept.push_back(std::move(finding));
        else ++dropped;
    }
    // Replaces the list that issues points into, so it has to wait until the loop is done.
    reply["issues"] = std::move(kept);
    if (dropped > 0) {
        // Counts every entry left out, including repeats and those past the limit: 34 findings
        // with 30 kept give 4. The model's summary is replaced because it may speak of findings
        // that are gone.
        reply["unverifiedSourceCount"] = dropped;
        reply["summary"] = "Only findings with matching manuscript passages are shown.";
    }
}

}  // namespace quenbar::ai_reports::full
