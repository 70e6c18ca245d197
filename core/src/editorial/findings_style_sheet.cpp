// The approved style sheet of a project: its stored JSON, whole saves and rules
// made from findings.
#include "editorial/findings.h"
#include "editorial/input_hash.h"
#include "editorial/manuscript.h"
#include "shared/safe_json.h"
#include "store/ids.h"
#include "store/library.h"

namespace quenbar::editorial::findings {
namespace {

// The order must match the texts array in parse_rule, because both are walked with the same index.
constexpr const char* fields[] = {"id", "category", "term", "preferred", "note"};

// Reads one rule from either of two shapes: an array with fixed positions or an object with named
// members. A wrong type, or a missing required value, gives nullopt instead of a half-filled rule.
std::optional<StyleRule> parse_rule(const nlohmann::json& value) {
    StyleRule rule;
    std::string* texts[] = {&rule.id, &rule.category, &rule.term, &rule.preferred, &rule.note};
    nlohmann::json source;
    if (value.is_array()) {
        // The positions are five texts in the order of fields, then the approved flag at 5 and the
        // source finding at 6.
        if (value.size() != 7) return std::nullopt;
        for (int i = 0; i < 5; ++i) {
            if (!value[i].is_string()) return std::nullopt;
            *texts[i] = value[i].get<std::string>();
        }
        if (!value[5].is_boolean()) return std::nullopt;
        rule.approved = value[5].get<bool>();
        source = value[6];
    } else if (value.is_object()) {
        for (int i = 0; i < 5; ++i) {
            const auto found = value.find(fields[i]);
            if (found == value.end() || !found->is_string()) return std::nullopt;
            *texts[i] = found->get<std::string>();
        }
        const auto approved = value.find("approved");
        if (approved == value.end() || !approved->is_boolean()) return std::nullopt;
        rule.approved = approved->get<bool>();
        // Only this member may be missing. It then stays null and is treated like an explicit
        // null: a rule without a source finding.
        if (const auto found = value.find("sourceFindingId"); found != value.end()) source = *found;
    } else {
        return std::nullopt;
    }
    // After both shapes the source is text, null or an error; a number, for example, rejects the
    // rule.
    if (source.is_string())
        rule.sourceFindingId = source.get<std::string>();
    else if (!source.is_null())
        return std::nullopt;
    return rule;
}

// Replaces the whole column, so rules must hold the complete sheet. It doesn't commit; both
// callers do that after it returns.
void store_sheet(store::Connection& connection, const std::string& book_id, const std::vector<StyleRule>& rules) {
    store::execute(connection, "UPDATE editorial_project SET rules=?2 WHERE project_id=?1",
                   {book_id, style_rules_json(rules)});
    manuscript::touch_project(connection, book_id);
}

}  // namespace

// One bad rule rejects the whole sheet, so that a shortened list is never mistaken for the full
// one. An empty array is a valid sheet with no rules.
std::optional<std::vector<StyleRule>> parse_style_rules(std::string_view text) {
    // A repeated member name would leave it open which value counts, so such text is refused.
    const auto value = safe_json::parse_whole(text, safe_json::Keys::refuse_repeated);
    if (!value || !value->is_array()) return std::nullopt;
    std::vector<StyleRule> rules;
    for (const auto& element : *value) {
        auto rule = parse_rule(element);
        if (!rule) return std::nullopt;
        rules.push_back(std::move(*rule));
    }
    return rules;
}

// Writes the object shape even for rules that were read from arrays, so a sheet changes shape at
// its next save. A missing source is written as null, which parse_rule accepts.
std::string style_rules_json(const std::vector<StyleRule>& rules) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& r : rules)
        list.push_back({{"approved", r.approved},
                        {"category", r.category},
                        {"id", r.id},
                        {"note", r.note},
                        {"preferred", r.preferred},
                        {"sourceFindingId", r.sourceFindingId ? nlohmann::json(*r.sourceFindingId) : nlohmann::json()},
                        {"term", r.term}});
    return checks::compact_json(list);
}

// Keeps two failures apart: a missing project row throws, while text that doesn't parse returns
// nullopt for the caller to decide on.
std::optional<std::vector<StyleRule>> read_style_sheet(store::Connection& connection, const std::string& book_id) {
    const auto text = store::read_one(connection, "SELECT rules FROM editorial_project WHERE project_id=?", {book_id},
                                      store::text_column);
    if (!text) throw error_from_database_value("no style sheet row for this manuscript");
    return parse_style_rules(*text);
}

// Shows an unreadable sheet as empty. That suits reading, but a caller that writes the list back
// must use read_style_sheet, as add_style_rule does, or the stored rules would be lost.
std::vector<StyleRule> load_style_sheet(store::Connection& connection, const std::string& book_id) {
    return read_style_sheet(connection, book_id).value_or(std::vector<StyleRule>{});
}

std::vector<StyleRule> style_sheet(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    return load_style_sheet(lock.connection(), book_id);
}

// Replaces the sheet with the given list, so a rule left out is removed. A refusal on any rule
// leaves before the commit, and nothing of the list is kept.
std::vector<StyleRule> save_style_rules(store::Library& library, const std::string& book_id,
                                        const std::vector<StyleRule>& rules) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // Called only for its throw: an id without an editorial project ends here as not found.
    manuscript::current_revision(connection, book_id);
    if (rules.size() > 200) throw CoreError::refused("The style sheet is limited to 200 rules.");
    // The work is done on a copy, which is returned so that the caller sees the trimmed texts and
    // new ids.
    std::vector<StyleRule> stored = rules;
    for (auto& rule : stored) {
        rule.category = manuscript::check_text_length(rule.category, 100);
        rule.term = manuscript::check_text_length(rule.term, 250);
        rule.preferred = manuscript::check_text_length(rule.preferred, 500);
        rule.note = manuscript::check_text_length(rule.note, 2000);
        // Only a rule without an id gets one; the others keep theirs from save to save.
        if (rule.id.empty()) rule.id = store::new_id();
    }
    store_sheet(connection, book_id, stored);
    transaction.commit();
    return stored;
}

// Adds at most one rule for a finding. Calling it again returns the sheet as it stands, without a
// write or a new project stamp.
std::vector<StyleRule> add_style_rule(store::Library& library, const std::string& book_id,
                                      const std::string& finding_id) {
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    const Finding finding = load_finding(connection, book_id, finding_id);
    auto sheet = read_style_sheet(connection, book_id);
    // Appending to a sheet that doesn't read would store the new rule alone and
    // lose every rule the editor had.
    if (!sheet) throw CoreError::refused("The style sheet couldn't be read, so no rule was added.");
    // A rule with no source finding never equals the id, so rules the editor typed in don't block
    // the new one.
    for (const auto& rule : *sheet)
        if (rule.sourceFindingId == finding_id) {
            transaction.commit();
            return *sheet;
        }
    StyleRule rule;
    rule.id = store::new_id();
    rule.category = group_label(finding.category);
    // The first quote serves as the term; a finding without evidence falls back to its title.
    rule.term = finding.evidence.empty() ? finding.title : finding.evidence.front().quote;
    rule.preferred = finding.proposed_edit ? finding.proposed_edit->after : std::string();
    rule.note = finding.suggestion;
    // The rule starts unapproved, even when the finding itself was approved.
    rule.approved = false;
    rule.sourceFindingId = finding_id;
    sheet->push_back(std::move(rule));
    store_sheet(connection, book_id, *sheet);
    transaction.commit();
    return *sheet;
}

}  // namespace quenbar::editorial::findings
