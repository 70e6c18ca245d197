/*
 * Checks the second pass over a model's findings, using handmade checks and replies without a
 * library. Findings whose own description takes them back are left out, the others are sent to a
 * reviewer with their quotes and the text around them, and the answer names the ones to keep. The
 * candidates are known by their positions in the first reply, so the same reply must be given to
 * build_request and apply_reply. The tests cover the language rules, the placing of quotes, the
 * request and the filtering in that order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "editorial/input_hash.h"
#include "editorial/candidate_review.h"

namespace quenbar::editorial::candidate_review {
namespace {

const std::string excerpt = "Anna was nine in the spring. By autumn she was twelve and taller than her brother.";

EditorialAiCheck check_with(std::optional<std::string> group) {
    EditorialAiCheck check;
    check.reviewGroup = std::move(group);
    check.editorialBrief = "Watch the ages.";
    // "Twice here." occurs twice in c2, so it serves as a quote that cannot be placed; quotes from
    // c1 have a single place.
    check.sources = {{"c1", "One", excerpt}, {"c2", "Two", "Twice here. Twice here."}};
    return check;
}

nlohmann::json finding(const std::string& description, const std::string& chapter = "c1",
                       const std::string& quote = "Anna was nine in the spring") {
    return {{"title", "Age"}, {"description", description}, {"kind", "error"},
            {"evidence", nlohmann::json::array({{{"chapterId", chapter}, {"quote", quote}}})}};
}

std::string reply_of(const std::vector<nlohmann::json>& findings) {
    return nlohmann::json{{"summary", "Two issues."}, {"findings", findings}}.dump();
}

std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const CoreError& error) {
        return error.what();
    }
    return "";
}

TEST(CandidateReview, WithdrawalsByTheLastSentence) {
    // The last sentence decides. "It is not a contradiction. Yet the age is wrong here." stays
    // because the denial is followed by a claim, and a "but" within one sentence also keeps the
    // finding. A bare "Omitted." counts in capitals or repeated, and a missing full stop does not
    // matter. The Italian cases cover straight and curly apostrophes, and a sentence that opens
    // with "Ma" stays.
    const std::vector<std::pair<std::string, bool>> cases{
        {"The dates are fully consistent.", true},
        {"The ages clash. The dates are consistent but the ages are not.", false},
        {"There is no contradiction. Omitted.", true},
        {"Omitted.", true},
        {"OMITTED! omitted.", true},
        {"No contradiction here.", true},
        {"No contradiction is established but the ages still disagree.", false},
        {"This finding is withdrawn", true},
        {"It is not a contradiction. Yet the age is wrong here.", false},
        {"No conflict exists. The ages jump three years in one season.", false},
        {"Non c'\u00E8 alcuna contraddizione.", true},
        {"Non c\u2019\u00E8 contraddizione.", true},
        {"Le date non sono compatibili.", false},
        {"Le date sono compatibili.", true},
        {"Ma non \u00E8 un errore.", false},
        {"Anna ages three years in one season.", false},
    };
    for (const auto& [description, withdrawn] : cases) EXPECT_EQ(withdraws(description), withdrawn) << description;
}

TEST(CandidateReview, EvidenceWithItsSurroundings) {
    const std::string before(500, 'b');
    const std::string after(500, 'a');
    // Two sources share the id c1 and both contain the quote. The first one must be used, as the
    // expected surroundings of "b" and "a" show.
    const std::vector<ReportChapterExcerpt> sources{
        {"c1", "One", before + "the quoted passage" + after}, {"c1", "Again", "the quoted passage"},
        {"c2", "Two", "the quoted passage starts here"}};
    const auto placed = candidate_evidence({{"chapterId", "c1"}, {"quote", "  the quoted passage "}}, sources);
    ASSERT_TRUE(placed);
    EXPECT_EQ((*placed)["quote"], "the quoted passage");
    // Of the 500 letters on each side, 400 are kept. The blanks around the quote are trimmed
    // before it is searched for.
    EXPECT_EQ((*placed)["surroundingText"], std::string(400, 'b') + "the quoted passage" + std::string(400, 'a'));
    // The quote opens its chapter, so the window has to stop at the start of the text instead of
    // reaching before it.
    const auto start = candidate_evidence({{"chapterId", "c2"}, {"quote", "the quoted passage"}}, sources);
    ASSERT_TRUE(start);
    EXPECT_EQ((*start)["surroundingText"], "the quoted passage starts here");
    // Four hundred units before a quote never start inside a surrogate pair.
    std::string faces;
    // The faces take 400 units and the "y" one more, so 400 units back from the quote lands inside
    // the first face. That face is dropped whole, leaving 199 faces and the "y", or 399 units.
    for (int i = 0; i < 200; ++i) faces += "\U0001F600";
    const auto pairs = candidate_evidence({{"chapterId", "c"}, {"quote", "the quoted passage"}},
                                          {{"c", "", "x" + faces + "ythe quoted passage"}});
    ASSERT_TRUE(pairs);
    EXPECT_EQ((*pairs)["surroundingText"], faces.substr(4) + "ythe quoted passage");
    // In order: a quote that is too short, an id that is not a string, an unknown chapter, and a
    // quote containing the cut mark, which is not manuscript text.
    for (const nlohmann::json& bad : {nlohmann::json{{"chapterId", "c1"}, {"quote", "short"}},
                                      nlohmann::json{{"chapterId", 1}, {"quote", "the quoted passage"}},
                                      nlohmann::json{{"chapterId", "c9"}, {"quote", "the quoted passage"}},
                                      nlohmann::json{{"chapterId", "c1"}, {"quote", "the [\u2026] passage"}}})
        EXPECT_FALSE(candidate_evidence(bad, sources)) << bad.dump();
    // The second source has the quote once, but the search stays with the first source of that id,
    // where it occurs twice and is refused.
    const std::vector<ReportChapterExcerpt> twice{{"c", "", "Twice here. Twice here."}, {"c", "", "Twice here."}};
    EXPECT_FALSE(candidate_evidence({{"chapterId", "c"}, {"quote", "Twice here."}}, twice));
}

TEST(CandidateReview, BuildingTheReview) {
    // A check without a review group gets no second pass, and neither does a reply without
    // findings. Both are normal results, not refusals.
    EXPECT_FALSE(build_request(check_with(std::nullopt), reply_of({finding("Anna ages too fast.")})));
    const EditorialAiCheck pacing = check_with("CRAFT: Pacing");
    EXPECT_FALSE(build_request(pacing, reply_of({})));

    // The middle finding quotes the ambiguous "Twice here." but also withdraws itself, so it is
    // skipped before its evidence is examined. The same quote under a standing finding is refused
    // below.
    const auto review = build_request(pacing, reply_of({finding("Anna ages too fast."),
                                                        finding("The ages are consistent.", "c2", "Twice here."),
                                                        finding("Twelve by autumn.", "c1", "By autumn she was twelve")}));
    ASSERT_TRUE(review);
    EXPECT_EQ(review->indices, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(review->prompt.maxTokens, 1500u);
    EXPECT_EQ(review->prompt.temperature, 0.0);
    EXPECT_EQ(review->prompt.system.rfind("You are a second-pass reviewer", 0), 0u);
    const auto user = nlohmann::json::parse(review->prompt.passage);
    EXPECT_EQ(user["tool"], "CRAFT: Pacing");
    EXPECT_EQ(user["editorialBrief"], "Watch the ages.");
    EXPECT_EQ(user["focus"], "Find scenes where repetition, rushed transitions, or missing reactions interrupt the pace.");
    ASSERT_EQ(user["candidates"].size(), 2u);
    // The index is the position in the first reply, not in the candidate list, because the skipped
    // finding keeps its number.
    EXPECT_EQ(user["candidates"][1]["index"], 2);
    EXPECT_EQ(user["candidates"][1]["kind"], "error");
    EXPECT_EQ(user["candidates"][0]["evidence"][0]["surroundingText"], excerpt);
    const auto pov = build_request(check_with("POV"), reply_of({finding("Anna ages too fast.")}));
    EXPECT_EQ(pov->prompt.system.rfind("You are a skeptical second-pass reviewer", 0), 0u);
    // When all findings are withdrawn there is still a review, with no indices. That differs from
    // no review at all: applying it removes the withdrawn findings.
    EXPECT_TRUE(build_request(pacing, reply_of({finding("Omitted.")}))->indices.empty());

    std::vector<nlohmann::json> many(61, finding("Anna ages too fast."));
    nlohmann::json previous = finding("Anna ages too fast.", "previous:1:c1");
    nlohmann::json seven = finding("Anna ages too fast.");
    // One item plus six copies makes seven, which is over the limit for evidence even though each
    // quote is sound.
    for (int i = 0; i < 6; ++i) seven["evidence"].push_back(seven["evidence"][0]);
    nlohmann::json undescribed = finding("  ");
    const std::vector<std::string> refused{
        reply_of(many), reply_of({finding("Anna ages too fast.", "c2", "Twice here.")}), reply_of({previous}),
        reply_of({seven}), reply_of({undescribed}), reply_of({finding("Ages.", "c1", "Anna")})};
    // Unlike saving, which drops the 61st finding and keeps the rest, this step refuses the whole
    // reply when there are too many.
    for (const auto& reply : refused)
        EXPECT_EQ(refusal([&] { build_request(pacing, reply); }), ai_checks::unverifiable) << reply.substr(0, 80);
    EXPECT_EQ(refusal([&] { build_request(pacing, "nothing"); }), ai_checks::incomplete_reply);
    // A findings field of the wrong type is treated like a missing one.
    EXPECT_EQ(refusal([&] { build_request(pacing, R"({"findings":{}})"); }), ai_checks::omitted_findings);
}

TEST(CandidateReview, ApplyingTheReviewersAnswer) {
    const std::string reply = reply_of({finding("One."), finding("Omitted."), finding("Three.")});
    // Only 0 and 2 were offered to the reviewer; 1 withdrew itself. The prompt can stay empty
    // because applying the answer needs only the indices.
    const EditorialCandidateReview review{{}, {0, 2}};
    // Naming 2 twice must keep one finding, and the summary must count one.
    const auto kept = nlohmann::json::parse(apply_reply(reply, review, R"({"retain":[2,2]})"));
    ASSERT_EQ(kept["findings"].size(), 1u);
    EXPECT_EQ(kept["findings"][0]["description"], "Three.");
    EXPECT_EQ(kept["summary"], "1 finding remained after editorial review.");
    EXPECT_EQ(nlohmann::json::parse(apply_reply(reply, review, R"({"retain":[0,2]})"))["summary"],
              "2 findings remained after editorial review.");
    EXPECT_EQ(nlohmann::json::parse(apply_reply(reply, review, R"({"retain":[]})"))["summary"],
              "No findings remained after editorial review.");
    const std::string all = reply_of({finding("One."), finding("Two.")});
    // When everything is kept, the reply comes back unchanged apart from compact form, with its
    // own summary. The order of the indices and the words before the object make no difference.
    EXPECT_EQ(apply_reply(all, {{}, {0, 1}}, R"(Sure: {"retain":[1,0]})"), checks::compact_json(nlohmann::json::parse(all)));
    EXPECT_EQ(nlohmann::json::parse(apply_reply(all, {{}, {}}, R"({"retain":[]})"))["findings"].size(), 0u);

    // 1 is a real finding that was not offered. 4294967296 is 2 to the power of 32 and would
    // become the offered index 0 if it were narrowed to 32 bits before the check. An extra key is
    // refused as firmly as a wrong one.
    for (const std::string answer : {R"({"retain":[1.5]})", R"({"retain":[-1]})", R"({"retain":["1"]})",
                                     R"({"retain":[1]})", R"({"retain":[4294967296]})", R"({"retain":2})",
                                     R"({"retain":[0],"why":"x"})", R"({"keep":[0]})"})
        EXPECT_EQ(refusal([&] { apply_reply(reply, review, answer); }), invalid_indices) << answer;
    EXPECT_EQ(refusal([&] { apply_reply(all, {{}, {}}, R"({"retain":[0]})"); }), invalid_indices);
    // Here 5 was offered, but the reply has only two findings, so the index must also be checked
    // against the reply itself.
    EXPECT_EQ(refusal([&] { apply_reply(all, {{}, {5}}, R"({"retain":[5]})"); }), invalid_indices);
    EXPECT_EQ(refusal([&] { apply_reply("no", review, R"({"retain":[]})"); }), ai_checks::incomplete_reply);
}

}  // namespace
}  // namespace quenbar::editorial::candidate_review
