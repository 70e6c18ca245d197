/*
 * Checks the response format that a writing task sends to LM Studio. Most cases go through
 * schema(), which tests the wrapper around the result of response_format and hands back the inner
 * schema. That schema is one written for the task, one given by the caller with or without added
 * limits, or a permissive object. Given text that is not an object schema is refused with
 * CoreError.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "ai/writing_ai/lm_studio.h"

namespace quenbar::writing_ai::lm_studio {
namespace {

using safe_json::Value;

const std::string facts =
    R"({"type":"object","properties":{"facts":{"type":"array","items":{"type":"object","properties":{"subject":{"type":"string"},"aspect":{"type":"string"},"quote":{"type":"string"}},"required":["subject","aspect","quote"]}}},"required":["facts"]})";
const std::string note = R"({"type":"object","properties":{"note":{"type":"string"}},"required":["note"]})";

WritingPrompt prompt(uint32_t max_tokens = 800, std::string passage = "") {
    return {"", std::move(passage), max_tokens, 0.2, true};
}

Value schema(const std::string& task, std::optional<std::string> given = std::nullopt, WritingPrompt p = prompt(),
             bool tighten = false) {
    // The wrapper must hold exactly a name and a schema, so a further member beside them fails
    // here in each test that uses this helper.
    const Value format = response_format(task, given, p, tighten);
    EXPECT_EQ(format.at("type"), "json_schema");
    EXPECT_EQ(format.at("json_schema").size(), 2u);
    EXPECT_EQ(format.at("json_schema").at("name"), "quenbar_response");
    return format.at("json_schema").at("schema");
}

std::string utf8_times(const char* piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(LmStudioSchema, WrittenSchemas) {
    const Value proofread = schema("proofread");
    EXPECT_EQ(proofread["properties"]["issues"]["maxItems"], 5);
    EXPECT_EQ(proofread["properties"]["issues"]["items"]["properties"]["type"]["enum"],
              Value::array({"show_dont_tell", "cliche"}));
    EXPECT_EQ(schema("proofread", note), safe_json::parse_whole(note));
    EXPECT_FALSE(schema("chapter-titles")["properties"]["titles"].contains("maxItems"));

    // The limit rises from 12 to 20 when the passage is long and the token budget allows it. 6000
    // ASCII letters stay at 12 and 6001 rise, yet 1501 Thai letters, 4503 bytes, rise too, so
    // neither bytes nor characters alone decide. With 2799 tokens even 9000 letters stay at 12.
    const auto entities = [](uint32_t tokens, const std::string& passage) {
        return schema("bible-scan", std::nullopt, prompt(tokens, passage))["properties"]["entities"]["maxItems"];
    };
    EXPECT_EQ(entities(2800, std::string(6000, 'a')), 12);
    EXPECT_EQ(entities(2800, std::string(6001, 'a')), 20);
    EXPECT_EQ(entities(2800, utf8_times("\u0e01", 1501)), 20);
    EXPECT_EQ(entities(2799, std::string(9000, 'a')), 12);
}

TEST(LmStudioSchema, TighteningOfTheFixedReportSchemas) {
    Value f = schema("analysis:ai-continuity", facts);
    EXPECT_EQ(f["properties"]["facts"]["maxItems"], 14);
    // Taking the one added limit away must give back the caller's schema, which proves that
    // nothing else was changed.
    f["properties"]["facts"].erase("maxItems");
    EXPECT_EQ(f, safe_json::parse_whole(facts));

    const Value issues = schema("analysis:ai-continuity", continuity_issues_schema, prompt(), true);
    EXPECT_EQ(issues["properties"]["issues"]["maxItems"], 5);
    const auto& fields = issues["properties"]["issues"]["items"]["properties"];
    EXPECT_EQ(fields["title"]["maxLength"], 64);
    EXPECT_EQ(fields["description"]["maxLength"], 144);
    EXPECT_EQ(fields["suggestion"]["maxLength"], 96);

    // The length limit follows the token budget: 350 tokens give 490, or 1.4 times as many, while
    // 349 leave the schema as given. The same schema under "proofread" stays unchanged even at
    // 800.
    EXPECT_EQ(schema("analysis:ai-dev-editor", note, prompt(350))["properties"]["note"]["maxLength"], 490);
    EXPECT_EQ(schema("analysis:ai-dev-editor", note, prompt(349)), safe_json::parse_whole(note));
}

TEST(LmStudioSchema, CatalogueToolAndPermissiveSchemas) {
    const Value permissive{{"type", "object"}, {"additionalProperties", true}};
    EXPECT_EQ(schema(""), permissive);
    EXPECT_EQ(schema("analysis:unknown"), permissive);
    EXPECT_EQ(schema("tool:anything"), permissive);
    EXPECT_EQ(schema("publishing:query-letter#synopsis")["required"], Value::array({"synopsis"}));
}

TEST(LmStudioSchema, RefusesSchemasThatAreNotObjects) {
    // In turn: an array, an object schema of another type, JSON that is cut off, and an object
    // with no type.
    for (const char* given : {"[1]", R"({"type":"array"})", "{", R"({"properties":{}})"}) {
        try {
            response_format("x", std::string(given), prompt(), false);
            ADD_FAILURE() << given;
        } catch (const CoreError& e) {
            EXPECT_STREQ(e.what(), "The writing report schema is invalid.");
        }
    }
}

}  // namespace
}  // namespace quenbar::writing_ai::lm_studio
