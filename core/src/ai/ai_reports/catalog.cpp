/*
 * Answers lookups in the embedded report catalogue by id, where an id is an entry name, optionally
 * followed by '#' and a variant name. catalog_entry, report_label and report_catalog share one
 * parsed copy that lives for the run, while require_entry keeps only a set of ids read from the
 * same text. A catalogue that fails to parse counts as empty, so lookups in it refuse or return
 * nothing.
 */
#include "ai/ai_reports/catalog.h"

#include "ai_report_data.h"
#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "localization/localization.h"

#include <unordered_set>

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

const Value& catalogue() {
    static const Value parsed = [] {
        auto value = safe_json::parse_whole(embedded::ai_reports(), safe_json::Keys::refuse_repeated);
        return value && value->is_object() ? std::move(*value) : Value::object();
    }();
    return parsed;
}

[[noreturn]] void unavailable() { throw CoreError::refused(localization::text("This writing report is unavailable.")); }

// The pointer refers into `object` and lives only as long as it does; null covers both a missing
// key and a value that is not an object.
const Value* find(const Value& object, const std::string& key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

void require_entry(const std::string& id) {
    // Only the ids are kept: a stored report is looked up on every book's opening, and the
    // whole parsed catalogue, kept for the run, is far larger than anything that asks.
    static const std::unordered_set<std::string> ids = [] {
        // Read leaving out all but the entries' variants, so not even the reading holds it all.
        const auto keep = [](int depth, Value::parse_event_t event, Value& parsed) {
            // Depth 1 holds the entry names, 2 an entry's keys, 3 the variant names and 4 the
            // variants' contents. A variant body thus stays as an empty object, which is enough
            // for the is_object test below.
            if (event == Value::parse_event_t::key && depth == 2) return parsed == "variants";
            return depth < 4;
        };
        const Value outline = Value::parse(embedded::ai_reports(), keep, false);
        std::unordered_set<std::string> out;
        if (!outline.is_object()) return out;
        for (const auto& [name, entry] : outline.items()) {
            // The part before a '#' names the entry, so such a name is never reached.
            if (name.find('#') != std::string::npos) continue;
            out.insert(name);
            const Value* variants = find(entry, "variants");
            if (!variants || !variants->is_object()) continue;
            for (const auto& [variant, body] : variants->items())
                if (body.is_object()) out.insert(name + "#" + variant);
        }
        return out;
    }();
    if (!ids.contains(id)) unavailable();
}

const Value& catalog_entry(const std::string& id) {
    const auto hash = id.find('#');
    // Without a '#' the hash is npos and substr takes the whole id. For "a#b#c" the entry is "a"
    // and the variant "b#c".
    const Value* entry = find(catalogue(), id.substr(0, hash));
    if (!entry) unavailable();
    if (hash == std::string::npos) return *entry;
    const Value* variants = find(*entry, "variants");
    const Value* variant = variants ? find(*variants, id.substr(hash + 1)) : nullptr;
    if (!variant || !variant->is_object()) unavailable();
    return *variant;
}

std::optional<Screen> report_label(const std::string& id) {
    const Value* entry = find(catalogue(), id);
    const auto colon = id.find(':');
    if (!entry || colon == std::string::npos) return std::nullopt;
    // "analysis:ai-continuity" splits at its first colon into "analysis" and "ai-continuity".
    return Screen{id, id.substr(0, colon), id.substr(colon + 1), string_field(*entry, "label"), true};
}

std::vector<Screen> report_catalog(const std::string& surface) {
    std::vector<Screen> out;
    for (const auto& [id, entry] : catalogue().items()) {
        const auto colon = id.find(':');
        // The surface must equal the whole text before the first colon, not merely begin it.
        if (colon == std::string::npos || id.compare(0, colon, surface) != 0 || colon != surface.size()) continue;
        if (auto screen = report_label(id)) out.push_back(std::move(*screen));
    }
    return out;
}

std::optional<std::string> generation_schema(const std::string& id) {
    // Editorial tools carry their reply schemas in the editorial check catalogue.
    if (id.starts_with("tool:")) {
        const Value* tool = find(editorial::ai_checks::prompt_catalog(), id.substr(5));
        const Value* schema = tool ? find(*tool, "schema") : nullptr;
        if (!schema || !schema->is_object()) return std::nullopt;
        return safe_json::write(*schema);
    }
    // Here the schema is already stored as text, unlike the tools' objects above, and an unknown
    // id gives nothing instead of a refusal.
    try {
        const Value* schema = find(catalog_entry(id), "generationSchema");
        if (!schema || !schema->is_string()) return std::nullopt;
        return schema->get<std::string>();
    } catch (const CoreError&) {
        return std::nullopt;
    }
}

AnalysisFeedback feedback_reasons(const std::string& id, bool useful, uint32_t reason) {
    static const char* const reasons[] = {nullptr, "Missed context", "Incorrect finding", "Incomplete coverage",
                                          "Hard to understand"};
    // Called only for its refusal of an unknown id.
    catalog_entry(id);
    if (reason > 4) throw CoreError::refused(localization::text("Choose a feedback reason."));
    AnalysisFeedback out{id, useful, std::nullopt};
    // Reason 0 means none, and a reason is recorded only for a report marked not useful: (false,
    // 2) gives "Incorrect finding", (true, 2) gives none.
    if (!useful && reasons[reason]) out.reason = reasons[reason];
    return out;
}

std::string string_field(const Value& value, const std::string& key) {
    const Value* member = find(value, key);
    return member && member->is_string() ? member->get<std::string>() : std::string();
}

// These are the ids that full.h names continuity_id and dev_editor_id; both places must agree.
bool is_continuity(const std::string& id) { return id == "analysis:ai-continuity" || id == "analysis:ai-dev-editor"; }

}  // namespace quenbar::ai_reports
