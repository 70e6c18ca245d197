// Writing-AI requests and replies, and the report catalogue, through the real shared library.

#include <functional>

#include <gtest/gtest.h>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Checks the path of a writing request from prompt to provider body and back from reply to text,
// then the report catalogue and the checks on report replies. Results are compared as exact
// strings, so key order and number format in the JSON count too. Reports are addressed by ids such
// as "publishing:query-letter", and a refused call has to surface as CoreError with its message.
TEST(WritingAiEntries, RequestReplyAndContextCheck) {
    const WritingPrompt prompt{"S", "P", 45, 1.0, false};
    const auto request = bindings::modelRequest(WritingProvider::lmStudio, "m", 1234, prompt, "chat", std::nullopt);
    EXPECT_EQ(request.url, "http://127.0.0.1:1234/v1/chat/completions");
    // Keys come out in alphabetical order and the temperature keeps its decimal point, 1.0 rather
    // than 1.
    EXPECT_EQ(request.body,
              R"({"max_tokens":45,"messages":[{"content":"S","role":"system"},{"content":"P","role":"user"}],"model":"m","temperature":1.0})");
    EXPECT_NO_THROW(bindings::modelRequest(WritingProvider::openAi, "m", 0, prompt, "chat", std::string()));
    try {
        // A model name of one space counts as no model chosen.
        bindings::modelRequest(WritingProvider::ollama, " ", 0, prompt, "chat", std::nullopt);
        ADD_FAILURE();
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(e.what(), "Choose a model in AI settings.");
    }
    EXPECT_EQ(bindings::modelReplyParse(WritingProvider::ollama, R"({"message":{"content":"Hi"}})"), "Hi");
    EXPECT_THROW(bindings::modelReplyParse(WritingProvider::ollama, "{}"), CoreError);
    EXPECT_TRUE(bindings::modelContextLength(WritingProvider::ollama, "m",
                                             R"({"models":[{"name":"m","context_length":16384}]})"));
}

TEST(WritingAiEntries, ReportCatalogue) {
    // The count is exact, so adding or removing a publishing report means changing it here.
    EXPECT_EQ(bindings::aiReportCatalog("publishing").size(), 23u);
    EXPECT_EQ(bindings::aiReportLabel("publishing:cover-copy")->label, "Cover Copy");
    EXPECT_TRUE(bindings::generationSchema("publishing:query-letter#synopsis"));
    EXPECT_FALSE(bindings::generationSchema("tool:none"));
    // The reason is picked by number: 1 gives a text, while 5 is out of range for this report and
    // throws.
    EXPECT_EQ(bindings::aiReportFeedbackReasons("publishing:cover-copy", false, 1).reason, "Missed context");
    EXPECT_THROW(bindings::aiReportFeedbackReasons("publishing:cover-copy", false, 5), CoreError);
    EXPECT_TRUE(bindings::aiReportIsContinuity("analysis:ai-continuity"));
}

TEST(WritingAiEntries, ReportReplyChecks) {
    // The words before the object are dropped, and the object is written again without spaces and
    // with sorted keys.
    EXPECT_EQ(bindings::aiReportParseJson("Here: { \"b\": 1, \"a\": [true] }"), R"({"a":[true],"b":1})");
    // The result lists the fields in alphabetical order: two are absent, and tips is present but
    // holds a number.
    EXPECT_EQ(bindings::aiReportParseReply("publishing:query-letter", R"({"queryLetter":"q","tips":[1]})"),
              (std::vector<std::string>{"compTitles", "hookVariants", "tips"}));
    // Empty lists are accepted as values, unlike absent fields.
    EXPECT_EQ(bindings::aiReportValidateAnalysis(
                  "publishing:query-letter",
                  R"({"queryLetter":"q","hookVariants":[],"tips":[],"compTitles":["c"]})"),
              R"({"compTitles":["c"],"hookVariants":[],"queryLetter":"q","tips":[]})");
    EXPECT_NO_THROW(bindings::aiReportCheckChapters("outline:opening-variety", R"({"chapters":[{"id":"a"}]})", {"a"}));
    // Returns the refusal's message, or an empty text when the call does not throw, which then
    // fails the comparison with the expected message. Another exception type passes through and
    // fails the test.
    const auto refusal = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const CoreError& e) {
            EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(refusal([] { bindings::aiReportParseJson("none"); }),
              "The model returned an incomplete report. Try again or choose another model.");
    EXPECT_EQ(refusal([] { bindings::aiReportParseReply("nothing:here", "{}"); }),
              "This writing report is unavailable.");
    // Several fields are wrong or absent here, but the message names just one, so the order of the
    // field checks shows in it.
    EXPECT_EQ(refusal([] { bindings::aiReportValidateAnalysis("publishing:query-letter", R"({"queryLetter":1})"); }),
              "The model returned an incomplete or invalid value for report.hookVariants. Your previous report is "
              "still available.");
    // The reply assesses chapter a alone, which was enough for the sample {a} above but not for
    // {a, b}.
    EXPECT_EQ(refusal([] {
                  bindings::aiReportCheckChapters("outline:opening-variety", R"({"chapters":[{"id":"a"}]})", {"a", "b"});
              }),
              "The model did not return an assessment for each chapter in the sample. Run the report again or choose "
              "a different provider.");
}

}  // namespace
}  // namespace quenbar
