/*
 * Builds the JSON schema that holds a model's answer to the shape its task needs. response_format
 * wraps what choose_schema picks: the caller's report schema if there is one, else a schema built
 * here or found in the catalogue by task. Some limits depend on the prompt's token limit or
 * passage, so the same prompt that is sent should be passed in.
 */
#include "ai/writing_ai/lm_studio.h"

#include "ai/ai_reports/catalog.h"
#include "ai/ai_reports/schema.h"
#include "store/core_error.h"
#include "shared/text_helpers.h"

namespace quenbar::writing_ai::lm_studio {
namespace {

using safe_json::Value;

// tighten_given compares these texts character for character, so even a change of spacing here
// must also be made where the report schemas come from, or the limits stop applying.
const std::string facts_schema =
    R"({"type":"object","properties":{"facts":{"type":"array","items":{"type":"object","properties":{"subject":{"type":"string"},"aspect":{"type":"string"},"quote":{"type":"string"}},"required":["subject","aspect","quote"]}}},"required":["facts"]})";
const std::string chapter_note_schema =
    R"({"type":"object","properties":{"note":{"type":"string"}},"required":["note"]})";

Value string_type() { return Value{{"type", "string"}}; }

// The two enum values are spellings the proofreading parser accepts, and five items is also the
// most it keeps. A suggestion may be left out, as the parser treats it as optional.
Value proofread_schema() {
    Value item{{"type", "object"},
               {"required", Value::array({"type", "text", "explanation"})},
               {"properties",
                {{"type", {{"type", "string"}, {"enum", Value::array({"show_dont_tell", "cliche"})}}},
                 {"text", string_type()},
                 {"explanation", string_type()},
                 {"suggestion", string_type()}}}};
    return Value{{"type", "object"},
                 {"required", Value::array({"issues"})},
                 {"properties", {{"issues", {{"type", "array"}, {"maxItems", 5u}, {"items", std::move(item)}}}}}};
}

Value chapter_titles_schema() {
    Value item{{"type", "object"},
               {"required", Value::array({"title", "rationale"})},
               {"properties", {{"title", string_type()}, {"rationale", string_type()}}}};
    return Value{{"type", "object"},
                 {"required", Value::array({"titles"})},
                 {"properties", {{"titles", {{"type", "array"}, {"items", std::move(item)}}}}}};
}

// Counts an ASCII character as 1, one below U+0800 as 2 and any other as 4, so "aé日" weighs 1 + 2
// + 4 = 7. Characters that take three bytes in UTF-8 therefore weigh more than their byte length.
uint64_t passage_weight(std::string_view passage) {
    uint64_t weight = 0;
    for (std::size_t pos = 0; pos < passage.size();) {
        const char32_t c = text_helpers::next_char(passage, pos);
        weight += c < 0x80 ? 1 : c < 0x800 ? 2 : 4;
    }
    return weight;
}

Value bible_scan_schema(const WritingPrompt& prompt) {
    // Twenty entities are allowed only when the token limit is exactly 2800 and the weight is
    // above 6000. Then 2000 Chinese characters weigh 8000 and get 20, while 6000 ASCII letters
    // weigh 6000 and stay at 12.
    const unsigned limit = prompt.maxTokens == 2800 && passage_weight(prompt.passage) > 6000 ? 20 : 12;
    Value attribute{{"type", "object"},
                    {"required", Value::array({"attribute", "value", "quote"})},
                    {"properties", {{"attribute", string_type()}, {"value", string_type()}, {"quote", string_type()}}}};
    Value entity{{"type", "object"},
                 {"required", Value::array({"type", "name", "evidence", "attributes"})},
                 {"properties",
                  {{"type", {{"type", "string"}, {"enum", Value::array({"character", "location", "item"})}}},
                   {"name", string_type()},
                   {"evidence", string_type()},
                   {"attributes", {{"type", "array"}, {"maxItems", 4u}, {"items", std::move(attribute)}}}}}};
    return Value{{"type", "object"},
                 {"required", Value::array({"entities"})},
                 {"properties", {{"entities", {{"type", "array"}, {"maxItems", limit}, {"items", std::move(entity)}}}}}};
}

// Adds limits to a parsed report schema in place. A limit tied to a task needs both the task and
// the exact text to match; any other schema is left as it was given.
void tighten_given(Value& schema, const std::string& task, const std::string& text, const WritingPrompt& prompt,
                   bool tighten) {
    // The fixed texts hold these places, so each limit lands on an existing object.
    if (task == "analysis:ai-continuity" && text == facts_schema)
        schema["properties"]["facts"]["maxItems"] = 14u;
    if (task == "analysis:ai-continuity" && text == continuity_issues_schema)
        schema["properties"]["issues"]["maxItems"] = 5u;
    if (task == "analysis:ai-dev-editor" && text == chapter_note_schema && prompt.maxTokens == 350)
        schema["properties"]["note"]["maxLength"] = 490u;
    // This rule looks at the text alone, whatever the task, and can add to the item limit set
    // above.
    if (tighten && text == continuity_issues_schema) {
        auto& fields = schema["properties"]["issues"]["items"]["properties"];
        fields["title"]["maxLength"] = 64u;
        fields["description"]["maxLength"] = 144u;
        fields["suggestion"]["maxLength"] = 96u;
    }
}

Value choose_schema(const std::string& task, const std::optional<std::string>& report_schema,
                    const WritingPrompt& prompt, bool tighten) {
    // A given schema wins over the task name, and `tighten` has an effect only on this path.
    if (report_schema) {
        Value schema = ai_reports::schema_object(*report_schema);
        tighten_given(schema, task, *report_schema, prompt, tighten);
        return schema;
    }
    if (task == "proofread") return proofread_schema();
    if (task == "chapter-titles") return chapter_titles_schema();
    if (task == "bible-scan") return bible_scan_schema(prompt);
    // Tool tasks skip the catalogue and get the open schema below, which accepts any JSON object,
    // as do tasks the catalogue does not know.
    if (!task.starts_with("tool:")) {
        if (const auto text = ai_reports::generation_schema(task)) return ai_reports::schema_object(*text);
    }
    return Value{{"type", "object"}, {"additionalProperties", true}};
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it for other files to use.
const std::string continuity_issues_schema =
    R"({"type":"object","properties":{"issues":{"type":"array","items":{"type":"object","properties":{"first":{"type":"integer"},"second":{"type":"integer"},"title":{"type":"string"},"description":{"type":"string"},"suggestion":{"type":"string"}},"required":["first","second","title","description","suggestion"]}}},"required":["issues"]})";

Value response_format(const std::string& task, const std::optional<std::string>& report_schema,
                      const WritingPrompt& prompt, bool tighten) {
    return Value{{"type", "json_schema"},
                 {"json_schema", {{"name", "quenbar_response"}, {"schema", choose_schema(task, report_schema, prompt, tighten)}}}};
}

}  // namespace quenbar::writing_ai::lm_studio
