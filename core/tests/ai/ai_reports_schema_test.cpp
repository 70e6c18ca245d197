/*
 * Tests the schema layer beneath the report checks: reading schema text into a tree of fields,
 * walking a value through that tree to name the first node that fails, and reading a schema as a
 * plain JSON object. Reading a field gives nothing when the text is unusable, while schema_object
 * throws a refusal. The value tests parse both texts in one helper, which throws on an unreadable
 * schema so that a typing error in a table cannot look like an accepted value.
 */
#include <gtest/gtest.h>

#include "ai/ai_reports/schema.h"
#include "store/core_error.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

// No failing path means that the value is accepted.
struct Case {
    const char* schema;
    const char* value;
    std::optional<std::string> failing;
};

std::optional<std::string> check(const char* schema, const char* value) {
    const auto field = parse_field(schema);
    if (!field) throw std::runtime_error(std::string("unreadable schema ") + schema);
    return validate_schema(*field, Value::parse(value), "report");
}

TEST(AiReportSchema, ValuesAgainstNodes) {
    // Both bounds belong to the range, so 1 and 5 pass while 0 and 6 fail.
    const char* bounded = R"({"type":"integer","minimum":1,"maximum":5})";
    const char* chapters =
        R"({"type":"object","required":["chapters"],"properties":{"chapters":{"type":"array","items":
            {"type":"object","required":["title"],"properties":{"title":{"type":"string"}}}}}})";
    // An optional member given as null counts as absent, but a required one given as null fails.
    const char* note = R"({"type":"object","properties":{"note":{"type":"string"},"tone":{"type":"string"}},
                           "required":["tone"]})";
    // A whole number is judged by value, so 2.0 passes and 2.000001 does not; the two long numbers
    // are the ends of the unsigned and signed 64-bit ranges. An empty enum admits nothing, whereas
    // a null enum sets no limit. A type name that is not known, including one in the wrong case,
    // matches no value at all. Positions in arrays count from 0, and members the schema does not
    // describe are accepted even with additionalProperties set to false.
    const Case cases[] = {
        {bounded, "5", std::nullopt},
        {bounded, "1", std::nullopt},
        {bounded, "0", "report"},
        {bounded, "6", "report"},
        {bounded, "\"3\"", "report"},
        {R"({"type":"number","maximum":5})", "5.5", "report"},
        {R"({"type":"number","minimum":-1.5})", "-1.5", std::nullopt},
        {R"({"type":"integer"})", "2.0", std::nullopt},
        {R"({"type":"integer"})", "2.000001", "report"},
        {R"({"type":"integer"})", "18446744073709551615", std::nullopt},
        {R"({"type":"integer"})", "-9223372036854775808", std::nullopt},
        {R"({"type":"boolean"})", "false", std::nullopt},
        {R"({"type":"boolean"})", "0", "report"},
        {R"({"type":"string","enum":[]})", "\"\"", "report"},
        {R"({"type":"string","enum":["strong"]})", "\"Strong\"", "report"},
        {R"({"type":"string","enum":["strong"]})", "\"strong\"", std::nullopt},
        {R"({"type":"string","enum":null})", "\"any\"", std::nullopt},
        {R"({"type":"string"})", "null", "report"},
        {R"({"type":"array"})", R"([1,"a",null])", std::nullopt},
        {R"({"type":"array","items":{"type":"boolean"}})", "[]", std::nullopt},
        {R"({"type":"array","items":{"type":"boolean"}})", "[true,1]", "report[1]"},
        {R"({"type":"array"})", "{}", "report"},
        {R"({"type":"null"})", "null", "report"},
        {R"({"type":"Object"})", "{}", "report"},
        {chapters, R"({"chapters":[{"title":"a"},{"title":"b"},{}]})", "report.chapters[2].title"},
        {chapters, R"({})", "report.chapters"},
        {chapters, R"([])", "report"},
        {chapters, R"({"chapters":[],"extra":1})", std::nullopt},
        {note, R"({"tone":"dry","note":null})", std::nullopt},
        {note, R"({"tone":null})", "report.tone"},
        {note, R"({"tone":"dry","note":3})", "report.note"},
        {R"({"type":"object","additionalProperties":false,"properties":{}})", R"({"x":1})", std::nullopt},
        // Required names come first, in their order; then members in byte order.
        {R"({"type":"object","required":["b","a"]})", "{}", "report.b"},
        {R"({"type":"object","properties":{"b":{"type":"string"},"a":{"type":"string"}}})", R"({"a":1,"b":1})",
         "report.a"},
    };
    for (const auto& c : cases) EXPECT_EQ(check(c.schema, c.value), c.failing) << c.schema << " / " << c.value;
}

TEST(AiReportSchema, RootPathIsTheCallers) {
    // The required name has no entry under properties, and its absence is still reported.
    const auto field = parse_field(R"({"type":"object","required":["score"]})");
    ASSERT_TRUE(field);
    EXPECT_EQ(validate_schema(*field, Value::object(), "profile"), "profile.score");
}

TEST(AiReportSchema, ReadingRefusesWhatIsNotAField) {
    // Repeated keys are refused at any depth, as is text after the object. A null is not accepted
    // for properties or required, though it is for bounds, items and enum below.
    const char* unreadable[] = {
        "",
        "{}",
        R"({"type":3})",
        R"({"type":"object"} x)",
        R"({"type":"object"}{"type":"object"})",
        R"({"type":"object","type":"object"})",
        R"({"type":"object","properties":{"a":{"type":"string","enum":["x"],"enum":["y"]}}})",
        R"({"type":"object","properties":null})",
        R"({"type":"object","required":null})",
        R"({"type":"object","properties":[]})",
        R"({"type":"object","required":[1]})",
        R"({"type":"object","properties":{"a":{}}})",
        R"({"type":"array","items":{"type":1}})",
        R"({"type":"array","items":"string"})",
        R"({"type":"string","enum":["a",1]})",
        R"({"type":"number","minimum":"1"})",
        R"({"type":"number","maximum":true})",
        R"({"type":"object",)",
        R"("object")",
    };
    for (const char* text : unreadable) EXPECT_FALSE(parse_field(text)) << text;
    // Reading does not judge the type name: the unknown type x reads well and fails later, when a
    // value is checked against it.
    const char* readable[] = {
        "{\"type\":\"object\"}\n",
        " \t\r\n{\"type\":\"x\",\"description\":[1],\"x-order\":{}}",
        R"({"type":"number","minimum":null,"maximum":7,"items":null,"enum":null})",
    };
    for (const char* text : readable) EXPECT_TRUE(parse_field(text)) << text;
}

TEST(AiReportSchema, ReadTreeKeepsNodesAndBounds) {
    // The required names keep their written order, z then a, because it decides which missing
    // member is named first. The properties are sorted, so a comes first there.
    const auto field = parse_field(
        R"({"type":"object","required":["z","a"],"properties":{"z":{"type":"array","items":{"type":"integer",
            "minimum":2}},"a":{"type":"string","enum":["p","q"]}}})");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->required, (std::vector<std::string>{"z", "a"}));
    // Stops the test here if the size is wrong, since the next line reads through begin().
    ASSERT_EQ(field->properties.size(), 2u);
    EXPECT_EQ(field->properties.begin()->first, "a");
    EXPECT_EQ(field->properties.at("a").enum_, (std::vector<std::string>{"p", "q"}));
    const auto& items = field->properties.at("z").items;
    ASSERT_TRUE(items);
    EXPECT_EQ(items->minimum, 2.0);
    EXPECT_FALSE(items->maximum);
}

TEST(AiReportSchema, SchemaObjectKeepsEveryMember) {
    // Members that the value check ignores are kept as well. Keys are sorted on writing, but the
    // x-order array keeps its own order.
    const auto object = schema_object(
        R"({"type":"object","x-order":["b","a"],"properties":{"b":{"type":"string","description":"d"}},
            "additionalProperties":false})");
    EXPECT_EQ(safe_json::write(object),
              R"({"additionalProperties":false,"properties":{"b":{"description":"d","type":"string"}},)"
              R"("type":"object","x-order":["b","a"]})");
    // The root must say that its type is object, as a single text; an array schema that would read
    // well as a field is refused here.
    for (const char* text : {R"({"type":"array","items":{"type":"string"}})", R"({"properties":{}})", "[]",
                             R"({"type":"object"} trailing)", "not json", R"({"type":["object"]})"}) {
        try {
            schema_object(text);
            ADD_FAILURE() << text;
        } catch (const CoreError& e) {
            EXPECT_EQ(e.kind(), CoreError::Kind::Refused) << text;
            EXPECT_STREQ(e.what(), "The writing report schema is invalid.") << text;
        }
    }
}

}  // namespace
}  // namespace quenbar::ai_reports
