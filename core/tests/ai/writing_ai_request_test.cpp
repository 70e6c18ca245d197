/*
 * Tests build_model_request, which turns a prompt, a model name and a task into the URL and JSON
 * body for one provider. Bodies are compared as whole strings, so member order and number format
 * are part of what is fixed here. Bad model names end in CoreError, and refusal() returns its
 * message, or an empty string when the request could be built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/core_error.h"
#include "shared/safe_json.h"
#include "ai/writing_ai.h"
#include "ai/writing_ai/lm_studio.h"

namespace quenbar::writing_ai {
namespace {

using P = WritingProvider;

WritingPrompt prompt(bool json = false, double temperature = 0.2) { return {"Sys", "Text", 800, temperature, json}; }

std::string refusal(P provider, const std::string& model) {
    try {
        build_model_request(provider, model, 11434, prompt(), "proofread", std::nullopt);
    } catch (const CoreError& e) {
        return e.what();
    }
    return "";
}

TEST(ModelRequest, BodiesByProviderInByteOrder) {
    struct Case {
        P provider;
        bool json;
        const char* url;
        const char* body;
    };
    // Members are sorted by name. The port goes into the two local URLs and is ignored by the
    // hosted ones. OpenAI gets max_completion_tokens and no temperature; Anthropic gets the system
    // text as a member of its own, with neither temperature nor a JSON switch. JSON output is
    // "format" for Ollama and "response_format" for OpenAI and OpenRouter. The name " m\n" arrives
    // as "m", so it is trimmed.
    const Case cases[] = {
        {P::ollama, false, "http://127.0.0.1:1234/api/chat",
         R"({"messages":[{"content":"Sys","role":"system"},{"content":"Text","role":"user"}],"model":"m","options":{"num_predict":800,"temperature":0.2},"stream":false,"think":false})"},
        {P::ollama, true, "http://127.0.0.1:1234/api/chat",
         R"({"format":"json","messages":[{"content":"Sys","role":"system"},{"content":"Text","role":"user"}],"model":"m","options":{"num_predict":800,"temperature":0.2},"stream":false,"think":false})"},
        {P::lmStudio, false, "http://127.0.0.1:1234/v1/chat/completions",
         R"({"max_tokens":800,"messages":[{"content":"Sys","role":"system"},{"content":"Text","role":"user"}],"model":"m","temperature":0.2})"},
        {P::openAi, false, "https://api.openai.com/v1/chat/completions",
         R"({"max_completion_tokens":800,"messages":[{"content":"Sys","role":"system"},{"content":"Text","role":"user"}],"model":"m"})"},
        {P::openAi, true, "https://api.openai.com/v1/chat/completions",
         R"({"max_completion_tokens":800,"messages":[{"content":"Sys","role":"system"},{"content":"Text","role":"user"}],"model":"m","response_format":{"type":"json_object"}})"},
        {P::anthropic, true, "https://api.anthropic.com/v1/messages",
         R"({"max_tokens":800,"messages":[{"content":"Text","role":"user"}],"model":"m","system":"Sys"})"},
        {P::openRouter, true, "https://openrouter.ai/api/v1/chat/completions",
         R"({"max_tokens":800,"messages":[{"content":"Sys","role":"system"},{"content":"Text","role":"user"}],"model":"m","response_format":{"type":"json_object"},"temperature":0.2})"},
    };
    for (const auto& c : cases) {
        const auto request = build_model_request(c.provider, " m\n", 1234, prompt(c.json), "chat", std::nullopt);
        EXPECT_EQ(request.url, c.url);
        EXPECT_EQ(request.body, c.body) << c.url;
    }
}

TEST(ModelRequest, NumbersAndStrings) {
    const auto body = [](double t, std::string passage = "Text") {
        WritingPrompt p{"", std::move(passage), 45, t, false};
        return build_model_request(P::openRouter, "m", 0, p, "", std::nullopt).body;
    };
    // A whole number still prints with a decimal, and NaN, which JSON cannot express, becomes
    // null.
    EXPECT_NE(body(1).find("\"temperature\":1.0"), std::string::npos);
    EXPECT_NE(body(0.7).find("\"temperature\":0.7"), std::string::npos);
    EXPECT_NE(body(std::numeric_limits<double>::quiet_NaN()).find("\"temperature\":null"), std::string::npos);
    EXPECT_NE(body(0.2).find("\"content\":\"\",\"role\":\"system\""), std::string::npos);
    // Control characters are escaped, but the slash and the accented letters pass as they are. The
    // slash also ends the \x01 escape in the C++ literal; a hex digit in its place would be read
    // as part of it.
    EXPECT_NE(body(0.2, "«é»\t\x01/\"\\").find(R"("content":"«é»\t\u0001/\"\\")"), std::string::npos);
}

TEST(ModelRequest, ModelNameRules) {
    // U+3000 is the ideographic space, so blank is judged by Unicode white space and not by ASCII
    // alone.
    for (const P p : {P::ollama, P::lmStudio, P::openAi, P::anthropic, P::openRouter})
        EXPECT_EQ(refusal(p, " \u3000\n"), "Choose a model in AI settings.");
    // Ollama names that end in ":cloud" or "-cloud" are refused, after trimming and with case
    // kept. "llama:Cloud" and "cloud-llama" therefore pass, as does the same ending with another
    // provider.
    EXPECT_EQ(refusal(P::ollama, "llama:cloud"), "Choose a downloaded Ollama model for local writing.");
    EXPECT_EQ(refusal(P::ollama, "llama-cloud "), "Choose a downloaded Ollama model for local writing.");
    EXPECT_EQ(refusal(P::ollama, "llama:Cloud"), "");
    EXPECT_EQ(refusal(P::ollama, "cloud-llama"), "");
    EXPECT_EQ(refusal(P::lmStudio, "llama:cloud"), "");
    EXPECT_EQ(refusal(P::openAi, "llama:cloud"), "");
}

TEST(ModelRequest, LmStudioSystemHints) {
    const auto system = [](const std::string& task, std::optional<std::string> schema, bool json = true) {
        const auto r = build_model_request(P::lmStudio, "m", 1234, prompt(json), task, schema);
        return safe_json::parse_whole(r.body)->at("messages")[0].at("content").get<std::string>();
    };
    // The sizes are the 3 bytes of "Sys" plus the hint added to it. Without JSON output no hint is
    // added. The continuity hint depends on the exact schema text: one trailing space makes it a
    // different schema and the system text stays bare.
    EXPECT_EQ(system("bible-scan", std::nullopt).size(), 3 + 248);
    EXPECT_EQ(system("bible-scan", std::nullopt, false), "Sys");
    EXPECT_EQ(system("analysis:ai-continuity", lm_studio::continuity_issues_schema).size(), 3 + 190);
    EXPECT_EQ(system("analysis:ai-continuity", lm_studio::continuity_issues_schema + " "), "Sys");
}

}  // namespace
}  // namespace quenbar::writing_ai
