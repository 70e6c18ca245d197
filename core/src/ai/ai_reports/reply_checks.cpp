/*
 * Decides whether a model's reply can be accepted for a report. A reply is parsed to an object,
 * tested against the report's generation schema, and can separately be checked for references to
 * chapters that were not in the sample. check_analysis_values stops at the first failure with a
 * refusal, while parse_report_reply collects the names of the top-level members at fault and
 * returns them. Nothing is kept between calls, so each one parses the reply again.
 */
#include "ai/ai_reports/reply_checks.h"

#include <algorithm>

#include "ai/ai_reports/catalog.h"
#include "ai/ai_reports/schema.h"
#include "store/core_error.h"
#include "localization/localization.h"
#include "shared/text_helpers.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

[[noreturn]] void refuse(const std::string& message) { throw CoreError::refused(message); }

[[noreturn]] void incomplete() {
    refuse(localization::text("The model returned an incomplete report. Try again or choose another model."));
}

Value reply_object(const std::string& reply) {
    auto object = safe_json::parse_object(reply);
    if (!object) incomplete();
    return std::move(*object);
}

// Two different failures are told apart: a report id without a schema, and a schema text that
// parse_field cannot read.
Field report_schema(const std::string& id) {
    const auto text = generation_schema(id);
    if (!text) refuse(localization::text("This writing report is unavailable."));
    auto field = parse_field(*text);
    if (!field) refuse(localization::text("The report definition could not be read."));
    return std::move(*field);
}

// Matches by key name: "chapterId", a key such as "firstChapterId", or a plain "id" directly under
// "chapters". The suffix is case-sensitive, and the plural "chapterIds" does not match;
// check_chapter_refs handles that one itself.
bool names_one_chapter(const std::string& key, const std::string& parent) {
    return key == "chapterId" || key.ends_with("ChapterId") || (key == "id" && parent == "chapters");
}

bool assesses_each_chapter(const std::string& id) {
    return id == "outline:opening-variety" || id == "outline:chapter-retitler" || id == "outline:cliffhanger-maker";
}

// Only the top-level list is touched. Items that are not strings are kept, and a list of blanks
// alone becomes an empty array, not a missing member.
void drop_blank_comparisons(Value& object) {
    const auto it = object.find("comparisons");
    if (it == object.end() || !it->is_array()) return;
    Value kept = Value::array();
    for (auto& item : *it)
        if (!item.is_string() || !text_helpers::trim_white_space(item.get_ref<const std::string&>()).empty())
            kept.push_back(std::move(item));
    *it = std::move(kept);
}

}  // namespace

std::string parse_reply_json(const std::string& reply) { return safe_json::write(reply_object(reply)); }

std::vector<std::string> parse_report_reply(const std::string& id, const std::string& reply) {
    const Field schema = report_schema(id);
    const Value object = safe_json::parse_object(reply).value_or(Value());
    std::vector<std::string> wrong;
    for (const auto& [name, field] : schema.properties) {
        // A reply without an object is null here, and null has no members.
        const auto it = object.find(name);
        // Null counts as not given: it is reported for a required member and accepted for an
        // optional one. The result follows the map's order, so names come back sorted.
        const bool given = it != object.end() && !it->is_null();
        if (given ? validate_schema(field, *it, name).has_value()
                  : std::find(schema.required.begin(), schema.required.end(), name) != schema.required.end())
            wrong.push_back(name);
    }
    return wrong;
}

Value check_analysis_values(const std::string& id, const std::string& reply) {
    const bool has_comparisons = id == "analysis:ai-voice-dna" || id == "analysis:ai-engagement";
    // The schema is read first, so an unknown report id is refused whatever the reply contains.
    const Field schema = report_schema(id);
    Value object = reply_object(reply);
    // The path starts at "report", so a failure deep inside reads like report.comparisons[2] in
    // the message.
    if (const auto path = validate_schema(schema, object, "report"))
        refuse(localization::format("The model returned an incomplete or invalid value for {field}. Your previous "
                                    "report is still available.",
                                    {{"field", *path}}));
    // Done after validation, so the schema judges the reply as the model wrote it, blanks
    // included.
    if (has_comparisons) drop_blank_comparisons(object);
    return object;
}

std::string validate_analysis_report(const std::string& id, const std::string& reply) {
    return safe_json::write(check_analysis_values(id, reply));
}

void check_chapter_refs(const Value& value, const std::string& parent, const std::set<std::string>& allowed) {
    if (value.is_array()) {
        // Items inherit the array's key as their parent. That is how an "id" inside an element of
        // "chapters" is recognised as a chapter reference.
        for (const auto& item : value) check_chapter_refs(item, parent, allowed);
        return;
    }
    if (!value.is_object()) return;
    for (const auto& [key, member] : value.items()) {
        // A single reference that is not a string is passed over here; its type is left to the
        // schema. In "chapterIds" below, an item that is not a string is refused.
        if (names_one_chapter(key, parent) && member.is_string() && !allowed.contains(member.get<std::string>()))
            refuse(localization::text("The report refers to a chapter outside the manuscript sample. Run it again or "
                                      "choose another provider."));
        if (key == "chapterIds" && member.is_array())
            for (const auto& item : member)
                if (!item.is_string() || !allowed.contains(item.get<std::string>()))
                    refuse(localization::text("The report contains an unknown chapter reference."));
        check_chapter_refs(member, key, allowed);
    }
}

void check_chapter_assessments(const std::string& id, const std::string& reply,
                               const std::vector<std::string>& chapter_ids) {
    const Value object = reply_object(reply);
    const std::set<std::string> allowed(chapter_ids.begin(), chapter_ids.end());
    check_chapter_refs(object, "", allowed);
    // References are checked for any report; only the chapter-by-chapter ones go on to the
    // completeness test.
    if (!assesses_each_chapter(id)) return;
    const auto chapters = object.find("chapters");
    std::set<std::string> assessed;
    if (chapters != object.end() && chapters->is_array())
        for (const auto& item : *chapters)
            if (const auto it = item.find("id"); it != item.end() && it->is_string())
                assessed.insert(it->get<std::string>());
    // Both tests are needed. For sample a, b the reply a, b, b gives the same set but 3 items
    // against 2; the reply a, a has the right size but lacks b. An item without a string id adds
    // nothing to the set and so fails too. The order of the chapters is free.
    if (chapters == object.end() || !chapters->is_array() || chapters->size() != chapter_ids.size() ||
        assessed != allowed)
        refuse(localization::text("The model did not return an assessment for each chapter in the sample. Run the "
                                  "report again or choose a different provider."));
}

}  // namespace quenbar::ai_reports
