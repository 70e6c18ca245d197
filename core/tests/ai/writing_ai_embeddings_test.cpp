/*
 * Checks how embedding requests are built for the two local model services, how their model lists
 * are filtered, and how their replies become vectors. The provider value selects the address, the
 * body layout and the reply format, so each test runs both Ollama and LM Studio input. Building a
 * request or reading vectors fails with a CoreError, whereas an unreadable model list simply gives
 * no models.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "ai/writing_ai/embeddings.h"

namespace quenbar::writing_ai::embeddings {
namespace {

using P = WritingProvider;

// Returns the message of a CoreError, or an empty string when the call succeeds, so comparing with
// "" tells whether anything was refused.
std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const CoreError& e) {
        return e.what();
    }
    return "";
}

TEST(Embeddings, RequestsStayOnThisComputer) {
    // The model name is trimmed before it is written. The body is compared as text, so key order,
    // spacing and the escaped quotes all count.
    const auto ollama = embedding_request(P::ollama, " nomic-embed-text ", 11434, {"One", "Two \"quoted\""});
    EXPECT_EQ(ollama.url, "http://127.0.0.1:11434/api/embed");
    EXPECT_EQ(ollama.body, R"({"input":["One","Two \"quoted\""],"model":"nomic-embed-text"})");
    const auto lm = embedding_request(P::lmStudio, "text-embedding-x", 1234, {"One"});
    EXPECT_EQ(lm.url, "http://127.0.0.1:1234/v1/embeddings");
    EXPECT_EQ(lm.body, R"({"input":["One"],"model":"text-embedding-x"})");
    EXPECT_EQ(models_url(P::ollama, 11434), "http://127.0.0.1:11434/api/tags");
    EXPECT_EQ(models_url(P::lmStudio, 1234), "http://127.0.0.1:1234/api/v1/models");
    // Hosted providers are refused when a request or a list address is asked for, but reading a
    // list returns nothing without an error. The sample entry has the type and key that LM
    // Studio's format accepts, so the provider alone rules it out.
    for (const P hosted : {P::openAi, P::anthropic, P::openRouter}) {
        EXPECT_NE(refusal([&] { embedding_request(hosted, "m", 1, {"Text"}); }), "");
        EXPECT_NE(refusal([&] { models_url(hosted, 1); }), "");
        EXPECT_TRUE(embedding_models(hosted, R"({"models":[{"name":"embed","type":"embedding","key":"e"}]})").empty());
    }
    EXPECT_EQ(refusal([&] { embedding_request(P::ollama, " \n", 1, {"Text"}); }),
              "Choose an embedding model in AI settings.");
}

TEST(Embeddings, ListsOnlyLocalEmbeddingModels) {
    // A bert family, in either field, or an embedding capability qualifies a model. A capability
    // list without embedding rules out granite-embedding despite its name, and embed-cloud is
    // dropped although its family would qualify. The numeric name and the bare string are skipped
    // without losing the other entries.
    const std::string ollama = R"({"models":[
        {"name":"gemma3:4b","details":{"family":"gemma3","families":["gemma3"]}},
        {"name":"nomic-embed-text:latest","details":{"family":"nomic-bert"}},
        {"name":"all-minilm:l6","details":{"family":"bert","families":null}},
        {"name":"mxbai:large","details":{"families":["bert"]}},
        {"name":"qwen3:8b","capabilities":["completion","tools"]},
        {"name":"granite-embedding","capabilities":["completion"]},
        {"name":"snowflake","capabilities":["embedding"]},
        {"name":"embed-cloud","details":{"family":"bert"}},
        {"name":"remote-embed","remote_host":"https://example.invalid"},
        {"name":7},"text"]})";
    EXPECT_EQ(embedding_models(P::ollama, ollama),
              (std::vector<std::string>{"nomic-embed-text:latest", "all-minilm:l6", "mxbai:large", "snowflake"}));
    // Both spellings of the type are accepted, and an entry without a key is skipped.
    const std::string lm = R"({"models":[
        {"type":"llm","key":"qwen"},
        {"type":"embedding","key":"text-embedding-nomic"},
        {"type":"embeddings","key":"older-form"},
        {"type":"embedding"}]})";
    EXPECT_EQ(embedding_models(P::lmStudio, lm), (std::vector<std::string>{"text-embedding-nomic", "older-form"}));
    // The last sample is a valid object followed by stray text, which makes the whole reply
    // unreadable.
    for (const char* broken : {"", "[]", "{\"models\":{}}", "{\"models\":[]} x"})
        EXPECT_TRUE(embedding_models(P::ollama, broken).empty()) << broken;
}

TEST(Embeddings, RepliesGiveOneVectorPerTextInOrder) {
    const auto ollama = embedding_reply(P::ollama, R"({"model":"m","embeddings":[[0.5,-1],[],[3e-2,0]]})", 3);
    // Stops the test on a wrong count, since the lines below index into the result. The empty
    // vector keeps its place, so the third text still matches the third vector.
    ASSERT_EQ(ollama.size(), 3u);
    EXPECT_EQ(ollama[0], (std::vector<double>{0.5, -1}));
    EXPECT_TRUE(ollama[1].empty());
    EXPECT_EQ(ollama[2], (std::vector<double>{0.03, 0}));
    // LM Studio numbers its vectors; the numbers decide the order.
    const auto lm = embedding_reply(
        P::lmStudio, R"({"data":[{"index":1,"embedding":[2]},{"index":0,"embedding":[1,1]}],"object":"list"})", 2);
    ASSERT_EQ(lm.size(), 2u);
    // The entry numbered 0 arrived second yet comes out first; the differing lengths make a swap
    // obvious.
    EXPECT_EQ(lm[0], (std::vector<double>{1, 1}));
    EXPECT_EQ(lm[1], (std::vector<double>{2}));

    const std::string unreadable = "The model service sent embeddings Quenbar could not read.";
    // Two texts are expected in every row. For LM Studio the numbers must therefore be 0 and 1,
    // once each: a repeated 0, a 2, a missing number and a missing entry are all refused, as no
    // partial result is returned.
    const std::pair<P, const char*> refused[] = {
        {P::ollama, R"({"embeddings":[[1]]})"},                      // fewer vectors than texts
        {P::ollama, R"({"embeddings":[[1],["a"]]})"},                // a number that is none
        {P::ollama, R"({"embedding":[1,2]})"},                       // the older single form
        {P::ollama, "not json"},
        {P::lmStudio, R"({"data":[{"index":0,"embedding":[1]},{"index":0,"embedding":[2]}]})"},
        {P::lmStudio, R"({"data":[{"index":0,"embedding":[1]},{"index":2,"embedding":[2]}]})"},
        {P::lmStudio, R"({"data":[{"embedding":[1]},{"index":1,"embedding":[2]}]})"},
        {P::lmStudio, R"({"data":[{"index":0,"embedding":[1]}]})"},
    };
    for (const auto& [provider, reply] : refused)
        EXPECT_EQ(refusal([&] { embedding_reply(provider, reply, 2); }), unreadable) << reply;
}

}  // namespace
}  // namespace quenbar::writing_ai::embeddings
