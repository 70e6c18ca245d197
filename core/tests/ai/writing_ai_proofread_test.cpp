/*
 * Tests both ends of inline proofreading: proofread_request, which builds the prompt from the
 * policy text, and parse_proofread_reply, which turns the model's answer into issues placed in the
 * document. The reply tests build JSON with issue() and reply_of() and pass it through read(),
 * which reduces issues or a refusal to short strings. An issue whose type or quote cannot be used
 * is dropped quietly, while a reply with no usable list is refused as a whole.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "ai/writing_ai/inline_proofread.h"
#include "ai/writing_catalogs.h"

namespace quenbar::writing_ai {
namespace {

using C = ProofreadCheck;
const std::vector<C> both{C::showDontTell, C::cliche};
constexpr const char* unreadable = "The model returned unreadable proofreading results. Try again.";

std::string policy_text() { return writing_catalogs::text(writing_catalogs::writing_policy(), "inlineProofread"); }

TEST(ProofreadRequest, SystemTextNarrowsByChecksAndLanguage) {
    const std::string base = policy_text();
    struct Case {
        std::vector<C> checks;
        const char* language;
        std::string system;
    };
    // A restricting line is added when the other check is missing. With cliche alone,
    // show_dont_tell is missing, so the cliche line appears; filterWord has no line of its own. An
    // empty selection lacks both and therefore gets both lines, in this fixed order. "und" and an
    // empty language add no language line.
    const Case cases[] = {
        {both, "und", base},
        {both, "", base},
        {{C::cliche}, "und", base + "\nOnly return cliche issues."},
        {{C::showDontTell, C::filterWord}, "und", base + "\nOnly return show_dont_tell issues."},
        {{}, "und", base + "\nOnly return show_dont_tell issues.\nOnly return cliche issues."},
        {both, "de-AT", base + "\nWrite explanations and suggestions in de-AT. Preserve each exact quote."},
    };
    for (const auto& c : cases) {
        const WritingPrompt prompt = proofread_request("She was sad.", c.language, c.checks);
        EXPECT_EQ(prompt.system, c.system) << c.language;
        EXPECT_EQ(prompt.passage, "Passage:\n\nShe was sad.");
        EXPECT_EQ(prompt.maxTokens, 800u);
        EXPECT_DOUBLE_EQ(prompt.temperature, 0.2);
        EXPECT_TRUE(prompt.jsonOutput);
    }
}

TEST(ProofreadRequest, CatalogueTextCarriesItsRules) {
    const std::string text = policy_text();
    for (const char* sentence : {"Return ONLY valid JSON, no markdown fences, no commentary.", "Return at most 5 issues total.",
                                 "show_dont_tell", "cliche", "\"issues\"", "\"suggestion\""})
        EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
    // Within a tenth of the length the prompt was written to.
    EXPECT_GE(text.size(), 999u);
    // The bounds are 1110 bytes less and plus a tenth: 999 and 1221.
    EXPECT_LE(text.size(), 1221u);
}

// The pieces are pasted in without escaping, so a quotation mark inside text must arrive already
// escaped for JSON, and extra must begin with its own comma. The spaces around "Tells." are there
// to show that the explanation is trimmed.
std::string issue(const std::string& type, const std::string& text, const std::string& extra = "") {
    return R"({"type":")" + type + R"(","text":")" + text + R"(","explanation":" Tells. ")" + extra + "}";
}

std::string reply_of(const std::vector<std::string>& items) {
    std::string out = R"({"issues":[)";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]}";
}

// "!" and the message for a refusal; else each issue as "check block:start-end".
std::vector<std::string> read(const std::string& passage, DocPosition start, const std::string& reply,
                              const std::vector<C>& checks = both) {
    try {
        std::vector<std::string> out;
        for (const auto& i : parse_proofread_reply(passage, start, reply, checks))
            out.push_back(std::string(i.check == C::cliche ? "cliche " : "show ") + std::to_string(i.span.block) + ":" +
                          std::to_string(i.span.start) + "-" + std::to_string(i.span.end));
        return out;
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        return {std::string("!") + e.what()};
    }
}

TEST(ProofreadReply, TypesQuotesAndPlaces) {
    const std::string passage = "She was very sad that day.\nHe ran like the wind, as fast as lightning.";
    // The passage starts at block 3, so its second line is block 4, where offsets count from 0
    // again.
    const DocPosition at0{3, 0};
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string reply;
        V issues;
        std::vector<C> checks = both;
    };
    // Types match after trimming, lowering ASCII capitals and reading hyphens as underscores; é is
    // accepted but É is not. "as" stands alone twice in the passage, so its place is in doubt and
    // the issue is dropped. The quote with marks loses them and its full stop too: "as fast as
    // lightning" is 20 units long, from 22 to 42. An empty list is a valid answer, but a missing
    // or wrongly typed one is refused.
    const Case cases[] = {
        {"plain types", reply_of({issue("show_dont_tell", "was very sad"), issue("cliche", "like the wind")}),
         {"show 3:4-16", "cliche 4:7-20"}},
        {"hyphens and capitals", reply_of({issue(" Show-Dont-Tell ", "was very sad")}), {"show 3:4-16"}},
        {"accented", reply_of({issue("clich\u00e9", "like the wind")}), {"cliche 4:7-20"}},
        {"apostrophe type skipped", reply_of({issue("show don't tell", "was very sad")}), {}},
        {"capital accent skipped", reply_of({issue("CLICH\u00c9", "like the wind")}), {}},
        {"check not chosen", reply_of({issue("cliche", "like the wind")}), {}, {C::showDontTell}},
        {"no checks", reply_of({issue("cliche", "like the wind")}), {}, {}},
        {"quote not in passage", reply_of({issue("cliche", "quick as a fox")}), {}},
        {"quote twice", reply_of({issue("cliche", "as")}), {}},
        {"quote with marks", reply_of({issue("cliche", "\\\"as fast as lightning.\\\"")}), {"cliche 4:22-42"}},
        {"empty explanation", R"({"issues":[{"type":"cliche","text":"like the wind","explanation":"  "}]})", {}},
        {"duplicate", reply_of({issue("cliche", "like the wind"), issue("Cliche", " like the wind ")}), {"cliche 4:7-20"}},
        {"fenced", "```json\n" + reply_of({issue("cliche", "like the wind")}) + "\n```", {"cliche 4:7-20"}},
        {"empty list", R"({"issues":[]})", {}},
        {"no issues member", R"({"problems":[]})", {"!" + std::string(unreadable)}},
        {"issues not a list", R"({"issues":{}})", {"!" + std::string(unreadable)}},
        {"no brace", "Sorry, I can't.", {"!" + std::string(unreadable)}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(passage, at0, c.reply, c.checks), c.issues) << c.name;
}

TEST(ProofreadReply, SalvagesCompleteIssuesOfACutReply) {
    const std::string passage = "one two three four\nfive six seven eight\nnine ten eleven";
    // The line break and spaces between the two items check that salvage copes with white space
    // between complete issues.
    const std::string two = issue("cliche", "one two") + ",\n  " + issue("cliche", "six seven");
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string reply;
        V issues;
    };
    const std::string refused = "!" + std::string(unreadable);
    // A cut reply keeps the issues that were complete before the cut, provided they stand in a
    // list called "issues". What follows the last complete one matters: a comma or a closing fence
    // is accepted, but prose such as " and more" refuses the reply. The raw line feed case gives
    // an empty result and not a refusal, unlike the case where nothing was complete.
    const Case cases[] = {
        {"third cut", "Here: {\"issues\": [" + two + ", {\"type\":\"cliche\",\"text\":\"ten el", {"cliche 0:0-7", "cliche 1:5-14"}},
        {"raw line feed in a string", "{\"issues\":[{\"type\":\"cliche\",\"text\":\"nine\nten\",\"explanation\":\"x\"},{\"ty",
         {}},
        {"text after first value", "{\"issues\":[" + issue("cliche", "one two") + " and more", {refused}},
        {"fence after value", "{\"issues\":[" + issue("cliche", "one two") + "```", {"cliche 0:0-7"}},
        {"wrong member", "{\"items\":[" + issue("cliche", "one two") + ",", {refused}},
        {"nothing complete", "{\"issues\":[{\"type\":\"cli", {refused}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(passage, {0, 0}, c.reply), c.issues) << c.name;
}

TEST(ProofreadReply, SpansCountUtf16FromThePassageStart) {
    // The emoji takes two UTF-16 units and four UTF-8 bytes. "best" therefore starts at 2 + 1 + 11
    // = 14 within the paragraph, and at 134 once the 120 of the start position is added. A count
    // of bytes or of whole characters would miss this place.
    const std::string passage = "\U0001F600 it was the best of times\nthe art, and the rest";
    using V = std::vector<std::string>;
    // The first paragraph begins at offset 120 of block 7; later ones at offset 0.
    EXPECT_EQ(read(passage, {7, 120}, reply_of({issue("cliche", "best of times")})), (V{"cliche 7:134-147"}));
    EXPECT_EQ(read(passage, {7, 120}, reply_of({issue("cliche", "the rest")})), (V{"cliche 8:13-21"}));
    // "art" stands alone once ("the art,"); inside "party" it would not count.
    EXPECT_EQ(read("a party with the art, and more", {0, 0}, reply_of({issue("cliche", "'art'")})), (V{"cliche 0:17-20"}));
    // Here the letters occur only inside "party", so the quote has no place and the issue is
    // dropped.
    EXPECT_EQ(read("a party", {0, 0}, reply_of({issue("cliche", "'art'")})), V{});
    // A paragraph separator splits paragraphs too.
    EXPECT_EQ(read("one\u2029two words", {2, 5}, reply_of({issue("cliche", "two words")})), (V{"cliche 3:0-9"}));
}

TEST(ProofreadReply, KeepsFiveAndTheSuggestionAsGiven) {
    std::string passage;
    std::vector<std::string> items;
    // Six valid issues, each quoting a different word, so that the limit of five and not a
    // duplicate or a doubtful quote removes one.
    for (int i = 0; i < 6; ++i) {
        passage += "word" + std::to_string(i) + " ";
        items.push_back(issue("show_dont_tell", "word" + std::to_string(i)));
    }
    EXPECT_EQ(read(passage, {0, 0}, reply_of(items)).size(), 5u);

    // An empty suggestion is kept as a present but empty string, while a number counts as no
    // suggestion and does not cost the issue its place. The two quotes overlap, at 3-12 and 0-6,
    // and both are kept in the order of the reply, not of the passage.
    const auto issues = parse_proofread_reply(
        "He was angry.", {0, 0},
        reply_of({issue("show_dont_tell", "was angry", R"(,"suggestion":"")"), issue("cliche", "He was", R"(,"suggestion":7)")}),
        both);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].suggestion, std::optional<std::string>(""));
    EXPECT_EQ(issues[0].explanation, "Tells.");
    EXPECT_EQ(issues[0].label, "Show, Don't Tell");
    EXPECT_EQ(issues[0].colorHex, "#9333ea");
    EXPECT_EQ(issues[1].suggestion, std::nullopt);
    EXPECT_EQ(issues[1].label, "Cliché Phrase");
    EXPECT_EQ(issues[1].colorHex, "#db2777");
}

}  // namespace
}  // namespace quenbar::writing_ai
