/*
 * Tests two readers of server replies: parse_model_reply, which takes the answer text out of each
 * provider's JSON, and model_context_length, which tells from a list of models whether the chosen
 * one is loaded with a wide enough context. They treat bad input differently: the first refuses
 * with CoreError, which read() turns into a string led by "!", and the second answers false.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "ai/writing_ai.h"

namespace quenbar::writing_ai {
namespace {

using P = WritingProvider;
constexpr const char* no_text = "The model returned no usable text. Try again or choose a different model.";

std::string read(P provider, const std::string& reply) {
    try {
        return parse_model_reply(provider, reply);
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        return std::string("!") + e.what();
    }
}

TEST(ModelReply, AnswerTextByProvider) {
    const std::string refused = std::string("!") + no_text;
    struct Case {
        P provider;
        const char* reply;
        std::string answer;
    };
    // Leading spaces of an answer survive, but an answer of white space alone is refused.
    // Anthropic text parts are joined by a line feed and other parts are skipped. With OpenAI the
    // first choice decides: its null content is refused although the second holds text. White
    // space after the JSON is accepted, a second value after it is not.
    const Case cases[] = {
        {P::ollama, R"({"message":{"content":"  Hi"}})", "  Hi"},
        {P::ollama, R"({"message":{"content":" \n \n"}})", refused},
        {P::ollama, R"({"message":{"content":7}})", refused},
        {P::anthropic, R"({"content":[{"type":"text","text":"A"},{"type":"tool_use","text":"X"},{"type":"text","text":"B"}]})", "A\nB"},
        {P::anthropic, R"({"content":[{"type":"image"}]})", refused},
        {P::openAi, R"({"choices":[]})", refused},
        {P::openAi, R"({"choices":[{"message":{"content":null}},{"message":{"content":"second"}}]})", refused},
        {P::openRouter, R"({"choices":[{"message":{"content":"ok"}}]})", "ok"},
        {P::lmStudio, R"({"choices":[{"message":{"content":"ok"}}]} )", "ok"},
        {P::lmStudio, R"({"choices":[{"message":{"content":"ok"}}]}{"x":1})", refused},
        {P::openAi, "not json", refused},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.provider, c.reply), c.answer) << c.reply;
}

TEST(ModelContextLength, LoadedModelsOfBothServers) {
    struct Case {
        P provider;
        const char* model;
        const char* reply;
        bool wide;
    };
    // The context is wide from 16384 upwards, and the number must be an integer: 16384.0 and
    // "16384" do not count. When several entries match, the smallest decides, so 32768 beside 4096
    // gives false. Ollama entries match by name or model. LM Studio needs loaded instances, found
    // by their own id or by the key of their model. The asked name is trimmed but keeps its case.
    // The hosted providers give false even for a reply that would match.
    const Case cases[] = {
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":16384}]})", true},
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":16383}]})", false},
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":32768},{"model":"m","context_length":4096}]})", false},
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":32768},{"model":"m","context_length":16384}]})", true},
        {P::ollama, "m", R"({"models":[{"name":"x","model":"m","context_length":20000}]})", true},
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":16384.0}]})", false},
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":"16384"}]})", false},
        {P::ollama, "m", R"({"models":[{"name":"m","context_length":-20000}]})", false},
        {P::ollama, " m ", R"({"models":[{"name":"m","context_length":20000}]})", true},
        {P::ollama, "M", R"({"models":[{"name":"m","context_length":20000}]})", false},
        {P::ollama, "m", R"({"models":[]})", false},
        {P::lmStudio, "m", R"({"models":[{"key":"m"}]})", false},
        {P::lmStudio, "m", R"({"models":[{"key":"x","loaded_instances":[{"id":"m","config":{"context_length":20000}}]}]})", true},
        {P::lmStudio, "m", R"({"models":[{"key":"m","loaded_instances":[{"id":"a","config":{"context_length":20000}},{"id":"b","config":{"context_length":100}}]}]})", false},
        {P::ollama, "m", "", false},
        {P::ollama, "m", "<html>", false},
        {P::anthropic, "m", R"({"models":[{"name":"m","context_length":20000}]})", false},
        {P::openAi, "m", R"({"models":[{"name":"m","context_length":20000}]})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(model_context_length(c.provider, c.model, c.reply), c.wide) << c.reply;
}

}  // namespace
}  // namespace quenbar::writing_ai
