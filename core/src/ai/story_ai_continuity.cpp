/*
 * Turns the stored continuity report of a book into findings that point at real places in its
 * chapters, and keeps the writer's decision on them in a separate setting. Reading goes from the
 * report through guardian_issues, which drops what it can't anchor, and then joins the decisions
 * on by finding key. Deciding checks the key against the same report before it rewrites the
 * decisions map. Both entry points run inside guard_damaged, so a decisions value that no longer
 * reads is moved aside, while an unreadable report is refused and stays where it is.
 */
#include "ai/story_ai_continuity.h"

#include "ai/ai_reports/full_findings.h"
#include "store/queries.h"
#include "store/settings.h"
#include "ai/story_ai_damaged.h"
#include "shared/text.h"
#include "shared/text_helpers.h"
#include "ai/writing_ai/locate_quote.h"

namespace quenbar::story_ai {
namespace {

constexpr std::size_t max_findings = 30;
constexpr const char* incomplete = "The model returned an incomplete report. Try again or choose another model.";

std::string report_key(const std::string& book_id) { return "ai.report.analysis:ai-continuity:" + book_id; }
std::string decisions_key(const std::string& book_id) { return "ai.guardian.decisions:" + book_id; }

// A missing member and one that is not a string both read as empty text, so callers need a single
// test for emptiness.
std::string member(const safe_json::Value& issue, const char* name) {
    if (!issue.is_object()) return {};
    const auto it = issue.find(name);
    return it != issue.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed(const safe_json::Value& issue, const char* name) {
    return std::string(text_helpers::trim_white_space(member(issue, name)));
}

bool same_place(const StorySource& a, const StorySource& b) { return a.chapterId == b.chapterId && a.span == b.span; }

// The decisions as stored; a value that no longer reads is thrown as damaged so the
// caller can set it aside.
std::map<std::string, GuardianDecision> read_decisions(store::Connection& connection, const std::string& book_id) {
    try {
        return ai_reports::guardian_decisions(connection, book_id);
    } catch (const CoreError& error) {
        // Just a refusal means the stored text itself is bad. Other errors pass through unchanged,
        // so a failing database doesn't cause a readable value to be moved aside.
        if (error.kind() != CoreError::Kind::Refused) throw;
        throw DamagedValue(decisions_key(book_id), error);
    }
}

}  // namespace

std::vector<GuardianIssue> guardian_issues(const std::vector<bible::ChapterText>& chapters,
                                           const safe_json::Value& issues) {
    std::vector<GuardianIssue> findings;
    std::vector<std::pair<StorySource, std::string>> seen;
    for (const auto& issue : issues) {
        // The cap counts findings kept, not issues read: with 40 issues of which 15 fail the
        // checks, the remaining 25 are all returned.
        if (findings.size() == max_findings) break;
        const auto source = writing_ai::locate_quote(chapters, trimmed(issue, "chapter"), trimmed(issue, "quote"));
        if (!source) continue;
        const auto other = writing_ai::locate_quote(chapters, trimmed(issue, "conflictsWithChapter"),
                                                    trimmed(issue, "conflictsWithQuote"));
        // A contradiction needs two different places, so an issue is dropped when its second quote
        // is not found or lands on the same span as the first. A "query" is exempt and may carry
        // an empty second place.
        if (trimmed(issue, "kind") != "query" && (!other || same_place(*source, *other))) continue;
        const std::string title = trimmed(issue, "title");
        if (title.empty()) continue;
        const std::string lowered = text::to_lower(title);
        // A repeat is the same first place with the same title, ignoring case. Two differently
        // titled issues on one quote both stay, and the first of a repeated pair wins.
        const bool repeat = std::any_of(seen.begin(), seen.end(), [&](const auto& earlier) {
            return same_place(earlier.first, *source) && earlier.second == lowered;
        });
        if (repeat) continue;
        seen.emplace_back(*source, lowered);
        // The key is computed from the raw issue, as in decide_continuity_issue, so that a
        // decision saved there is found again here.
        findings.push_back(GuardianIssue{ai_reports::finding_key(issue), std::nullopt, title,
                                         trimmed(issue, "description"), trimmed(issue, "suggestion"),
                                         trimmed(issue, "severity"), *source, other});
    }
    return findings;
}

std::vector<GuardianIssue> continuity_issues(store::Library& library, const std::string& book_id) {
    return guard_damaged(library, book_id, [&](store::Connection& connection) {
        const auto stored = store::get_setting(connection, report_key(book_id));
        if (!stored) return std::vector<GuardianIssue>{};
        const auto report = safe_json::parse_object(*stored);
        if (!report) throw CoreError::refused(incomplete);
        const auto issues = report->find("issues");
        if (issues == report->end() || !issues->is_array())
            throw CoreError::refused("The saved continuity report is unreadable.");
        // Leaves before the decisions are read, so an empty report neither loads chapters nor
        // trips over a damaged decisions value.
        if (issues->empty()) return std::vector<GuardianIssue>{};
        const auto decisions = read_decisions(connection, book_id);
        const auto chapters = bible::load_chapter_html(connection, book_id, std::nullopt);
        auto findings = guardian_issues(chapters, *issues);
        // Decisions whose key matches no finding are ignored here and remain stored.
        for (auto& finding : findings)
            if (const auto it = decisions.find(finding.key); it != decisions.end()) finding.decision = it->second;
        return findings;
    });
}

void decide_continuity_issue(store::Library& library, const std::string& book_id, const std::string& key,
                             const std::optional<GuardianDecision>& decision) {
    guard_damaged(library, book_id, [&](store::Connection& connection) {
        // The write lock is taken before the first read, so no other writer can change the report
        // or the decisions between the check and the save. If read_decisions throws, this
        // transaction is rolled back first, and set_aside_damaged can then open its own.
        store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
        store::project_summary(connection, book_id);
        const auto stored = store::get_setting(connection, report_key(book_id));
        if (!stored) throw CoreError::refused("Run a continuity check first.");
        const auto report = safe_json::parse_object(*stored);
        if (!report) throw CoreError::refused(incomplete);
        const auto issues = report->find("issues");
        // The key is compared with the report's raw issues, without locating quotes, so a decision
        // can still be saved after a chapter edit has made the finding's quote impossible to find.
        const bool known = issues != report->end() && issues->is_array() &&
                           std::any_of(issues->begin(), issues->end(),
                                       [&](const safe_json::Value& issue) { return ai_reports::finding_key(issue) == key; });
        if (!known) throw CoreError::refused("This finding has changed. Open the latest continuity check.");
        auto decisions = read_decisions(connection, book_id);
        // An empty decision withdraws an earlier one; erasing a key that was never decided changes
        // nothing.
        if (decision) decisions[key] = *decision;
        else decisions.erase(key);
        store::set_setting(connection, decisions_key(book_id), write_decisions(decisions));
        transaction.commit();
    });
}

std::string write_decisions(const std::map<std::string, GuardianDecision>& decisions) {
    auto value = safe_json::Value::object();
    for (const auto& [key, decision] : decisions)
        value[key] = decision == GuardianDecision::fixed         ? "fixed"
                     : decision == GuardianDecision::intentional ? "intentional"
                                                                 : "dismissed";
    return safe_json::write(value);
}

}  // namespace quenbar::story_ai
