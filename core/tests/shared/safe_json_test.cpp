#include <gtest/gtest.h>

#include "shared/safe_json.h"

namespace quenbar::safe_json {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(SafeJson, FirstValueStopsAtItsEndAndWholeNeedsOnlyWhiteSpaceAfter) {
    EXPECT_EQ(parse_first(" {\"a\":1} trailing prose")->at("a"), 1);
    EXPECT_FALSE(parse_whole("{\"a\":1} trailing"));
    EXPECT_FALSE(parse_whole("{\"a\":1}{\"b\":2}"));
    EXPECT_TRUE(parse_whole("{\"a\":1} \n\t"));
    EXPECT_FALSE(parse_first(""));
    EXPECT_FALSE(parse_first("{\"a\":"));
    EXPECT_FALSE(parse_object_strict("[1]"));
}

TEST(SafeJson, NestingLimitIs128Levels) {
    EXPECT_TRUE(parse_whole(nested(128)));
    EXPECT_FALSE(parse_whole(nested(129)));
    EXPECT_FALSE(parse_first(nested(100000)));
}

TEST(SafeJson, RepeatedKeysRefusedOnlyWhenAsked) {
    EXPECT_EQ(parse_whole("{\"a\":1,\"a\":2}")->at("a"), 2);
    EXPECT_FALSE(parse_whole("{\"a\":1,\"a\":2}", Keys::refuse_repeated));
    EXPECT_FALSE(parse_whole("{\"o\":{\"k\":1,\"k\":1}}", Keys::refuse_repeated));
    EXPECT_TRUE(parse_whole("{\"a\":{\"a\":1},\"b\":[{\"a\":1},{\"a\":2}]}", Keys::refuse_repeated));
}

TEST(SafeJson, LenientObjectReader) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> object;  // as written back
    };
    const Case cases[] = {
        {"prose, object, closing fence", "Here you go:\n```json\n{\"b\":1,\"a\":[2]}\n```", R"({"a":[2],"b":1})"},
        {"first brace belongs to prose", "Use {braces} like this: {\"a\":1}", std::nullopt},
        {"raw line feed inside a string", "{\"a\":\"x\ny\"}", R"({"a":"x\ny"})"},
        {"raw line feed between members", "{\"a\":1,\n\"b\":2}", R"({"a":1,"b":2})"},
        {"backslash then raw control char", "{\"a\":\"x\\\ny\"}", std::nullopt},
        {"truncated mid-string", "{\"a\":\"unfinished", std::nullopt},
        {"array of objects yields the first", "[{\"a\":1},{\"a\":2}]", R"({"a":1})"},
        {"no brace at all", "nothing here", std::nullopt},
        {"two objects in a row", "{\"a\":1}{\"b\":2}", R"({"a":1})"},
    };
    for (const auto& c : cases) {
        const auto value = parse_object(c.text);
        if (!c.object) {
            EXPECT_FALSE(value) << c.name;
        } else {
            ASSERT_TRUE(value) << c.name;
            EXPECT_EQ(write(*value), *c.object) << c.name;
        }
    }
}

TEST(SafeJson, EscapesOnlyControlCharactersInsideStrings) {
    EXPECT_EQ(escape_control_chars("{\"a\":\"x\ny\"}"), "{\"a\":\"x\\u000ay\"}");
    EXPECT_EQ(escape_control_chars("{\n\"a\":\t1}"), "{\n\"a\":\t1}");
    EXPECT_EQ(escape_control_chars("\"\x1f\x7f\""), "\"\\u001f\x7f\"");
    // An escaped quote keeps the string open; the escaped backslash before it closes it.
    EXPECT_EQ(escape_control_chars("\"a\\\"\n\"\n"), "\"a\\\"\\u000a\"\n");
    EXPECT_EQ(escape_control_chars("\"a\\\\\"\n"), "\"a\\\\\"\n");
}

TEST(SafeJson, WritesCompactSortedWithFloatsAlwaysFractional) {
    const auto value = parse_whole(R"({"z":1.0,"b":{"y":0.2,"a":800},"é":"ü\u0001\"\\","A":1e300})");
    ASSERT_TRUE(value);
    EXPECT_EQ(write(*value), "{\"A\":1e+300,\"b\":{\"a\":800,\"y\":0.2},\"z\":1.0,\"é\":\"ü\\u0001\\\"\\\\\"}");
}

}  // namespace
}  // namespace quenbar::safe_json
