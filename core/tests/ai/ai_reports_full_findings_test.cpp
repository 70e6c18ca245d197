// Continuity findings anchored in the manuscript: chapter references, quote location,
// accepting and matching findings, and the stored review decisions.

#include <gtest/gtest.h>

#include "ai/ai_reports/chapter_ref.h"
#include "ai/ai_reports/full_findings.h"
#include "store/core_error.h"
#include "store/queries.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace quenbar::ai_reports::full {
namespace {

using Json = safe_json::Value;

// The repeats are deliberate. "She had grey eyes." stands in both c1 and c2, so the chapter
// reference has to decide between them, and the red door sentence stands twice in one paragraph of
// c1, so its chapter alone cannot settle the place.
const std::vector<bible::ChapterText> book{
    {"c1", "Arrival", {"She had grey eyes.", "The door was red. The door was red."}},
    {"c2", "Second", {"Her eyes were blue.", "She had grey eyes."}},
    {"c3", "Storm Night", {"Mara was born in Rome.", "\u00c9l dijo: hola."}},
};

TEST(AiReportsFullFindings, ChapterReferences) {
    struct Case {
        std::string reference;
        std::size_t index;
        std::string title;
        bool matches;
    };
    // The index is zero-based, so index 2 answers to "chapter 3" whatever the title is. The number
    // form and the bare title ignore ASCII case, but the combined form needs the title exactly as
    // written. The accented row shows that case folding stops at ASCII letters.
    const Case cases[] = {
        {"chapter 3", 2, "Storm Night", true},        {"CHAPTER 3", 2, "x", true},
        {"storm night", 2, "Storm Night", true},      {"Chapter 3 \u2014 Storm Night", 2, "Storm Night", true},
        {"Chapter 3 \u2014 storm night", 2, "Storm Night", false}, {"Chapter 2", 2, "Storm Night", false},
        {"", 0, "", true},                            {"\u00c9TAT", 0, "\u00e9tat", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matches_chapter_ref(c.reference, c.index, c.title), c.matches) << c.reference;
}

TEST(AiReportsFullFindings, LocatingQuotes) {
    // Both texts are trimmed before the search; twice in the named chapter, or a quote across
    // paragraphs, is not found.
    const auto located = [](const std::string& chapter, const std::string& quote) {
        const Json list = Json::array({{{"chapter", chapter}, {"quote", quote}, {"title", "t"}, {"kind", "query"}}});
        // One finding goes in, so an empty result means that its quote was not located. The kind
        // is "query" because a query is accepted without a second passage, which leaves the quote
        // as the one thing under test.
        const auto accepted = locate_findings(book, list);
        return accepted.empty() ? std::nullopt : std::optional(accepted[0].quote);
    };
    EXPECT_FALSE(located("Chapter 1", "The door was red."));
    EXPECT_FALSE(located("Chapter 1", "grey eyes.\nThe door"));
    EXPECT_FALSE(located("Chapter 1", "   "));
    const auto found = located(" chapter 2 ", "\n She had grey eyes. ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->chapterId, "c2");
    EXPECT_EQ(found->quote, "She had grey eyes.");
    // The match is in the second paragraph of c2, index 1, and starts at offset 0. The trimmed
    // quote is 18 characters long, so the spaces and line feed around the input do not count in
    // the span.
    EXPECT_EQ(found->span, (TextSpan{1, 0, 18}));
}

// Builds a finding as a model would send it. An empty other_quote leaves out all three conflict
// fields, rather than sending them empty. The default kind is "contradiction", which needs a
// second passage to be accepted.
Json finding(const std::string& chapter, const std::string& quote, const std::string& other_chapter,
             const std::string& other_quote, const std::string& title, const std::string& kind = "contradiction") {
    Json f{{"chapter", chapter}, {"quote", quote}, {"title", title}, {"description", "d"}, {"kind", kind}};
    if (!other_quote.empty()) {
        f["conflictsWithChapter"] = other_chapter;
        f["conflictsWithQuote"] = other_quote;
        f["conflictsWith"] = "model's own note";
    }
    return f;
}

TEST(AiReportsFullFindings, AcceptingFindings) {
    // Two of the six survive. Titles are compared without case, so "EYES" repeats "Eyes"; a
    // contradiction falls if it has no second passage or if both sides are the same passage; a
    // blank title is dropped too. The "Query" row has no second passage either, but its kind
    // allows that.
    const Json list = Json::array({
        finding("Chapter 1", "She had grey eyes.", "Chapter 2", "Her eyes were blue.", "Eyes"),
        finding("Chapter 1", "She had grey eyes.", "Chapter 2", "Her eyes were blue.", "EYES"),  // duplicate
        finding("Chapter 1", "She had grey eyes.", "Chapter 1", "She had grey eyes.", "Same"),   // same passage
        finding("Chapter 3", "Mara was born in Rome.", "", "", "Query", "query"),
        finding("Chapter 3", "Mara was born in Rome.", "", "", "No conflict"),
        finding("Chapter 2", "Her eyes were blue.", "Chapter 1", "She had grey eyes.", "  "),
    });
    const auto accepted = locate_findings(book, list);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0].title, "Eyes");
    // The key joins the chapter reference, title and description with "::". Stored review
    // decisions use keys of the same three-part shape.
    EXPECT_EQ(accepted[0].key, "Chapter 1::Eyes::d");
    EXPECT_EQ(accepted[1].title, "Query");
    EXPECT_FALSE(accepted[1].conflict);

    // The titles differ, so the duplicate rule removes none of the 31 and only the cap on located
    // findings can shorten the list.
    Json many = Json::array();
    for (int i = 0; i < 31; ++i)
        many.push_back(finding("Chapter 1", "She had grey eyes.", "Chapter 2", "Her eyes were blue.", "T" + std::to_string(i)));
    EXPECT_EQ(locate_findings(book, many).size(), max_located_findings);
}

// Runs match_findings against a stored two-chapter book. Members are built in order and destroyed
// in reverse, so the folder exists before the library opens in it and outlives it. The book member
// is a project id and hides the chapter list of the same name above.
class AiReportsMatchFindings : public ::testing::Test {
protected:
    testing::TempDir folder;
    std::shared_ptr<store::Library> library = store::open_library(folder.file("library.sqlite"));
    std::string book;

    void SetUp() override {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
                                        {{"Arrival", "<p>She had grey eyes.</p><p>The door was red.</p>", 8},
                                         {"Storm Night", "<p>Her eyes were blue.</p>", 4}},
                                        1);
    }
    // The reply is taken by value because match_findings edits it in place. Callers get the edited
    // copy and can use their original again.
    Json match(Json reply) {
        auto lock = library->lock();
        match_findings(lock.connection(), book, reply);
        return reply;
    }
    std::string refusal(Json reply) {
        try {
            match(std::move(reply));
        } catch (const CoreError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(AiReportsMatchFindings, RewritesConflictsAndCountsDropped) {
    // The first finding has stray whitespace and a lower-case chapter reference, yet still
    // matches. The third quotes a line that is not in the book, so it is removed and counted,
    // which makes unverifiedSourceCount 1 and replaces the model's summary.
    Json reply{{"summary", "model"},
               {"issues", Json::array({finding("Chapter 1", " She had grey eyes.\n", "chapter 2", "Her eyes were blue. ", "Eyes"),
                                       finding("Chapter 1", "The door was red.", "", "", "Door?", "query"),
                                       finding("Chapter 1", "Invented line.", "Chapter 2", "Her eyes were blue.", "Made up")})}};
    const Json out = match(reply);
    ASSERT_EQ(out["issues"].size(), 2u);
    EXPECT_EQ(out["issues"][0]["conflictsWithChapter"], "Storm Night");
    EXPECT_EQ(out["issues"][0]["conflictsWithQuote"], "Her eyes were blue.");
    // The model's own conflictsWith text is overwritten with the chapter title and the located
    // quote, so what is shown comes from the manuscript.
    EXPECT_EQ(out["issues"][0]["conflictsWith"], "Storm Night \u2014 Her eyes were blue.");
    EXPECT_FALSE(out["issues"][1].contains("conflictsWith"));
    EXPECT_EQ(out["unverifiedSourceCount"], 1);
    EXPECT_EQ(out["summary"], "Only findings with matching manuscript passages are shown.");

    // reply is still unedited here, so its first issue can be matched afresh. With nothing
    // dropped, the model's summary stays and no count is added.
    Json clean{{"summary", "model"}, {"issues", Json::array({reply["issues"][0]})}};
    EXPECT_EQ(match(clean)["summary"], "model");
    EXPECT_FALSE(match(clean).contains("unverifiedSourceCount"));
}

TEST_F(AiReportsMatchFindings, Refusals) {
    EXPECT_EQ(refusal(Json{{"summary", "s"}}), "The model omitted its continuity findings.");
    EXPECT_EQ(refusal(Json{{"issues", "none"}}), "The model omitted its continuity findings.");
    // Findings that all fail to match are refused, because an empty list would look like a scan
    // that found nothing. A list that was empty from the start, as below, passes through
    // unchanged.
    EXPECT_EQ(refusal(Json{{"issues", Json::array({finding("Chapter 1", "Invented.", "", "", "T", "query")})}}),
              "The continuity findings could not be matched to your manuscript. Run the scan again or change providers.");
    const Json empty{{"issues", Json::array()}, {"summary", "s"}};
    EXPECT_EQ(match(empty), empty);
}

TEST_F(AiReportsMatchFindings, StoredDecisions) {
    // Decisions are kept per book, under a key that ends in the project id. A book with no stored
    // value has an empty map, which is not an error.
    const std::string key = "ai.guardian.decisions:" + book;
    auto lock = library->lock();
    EXPECT_TRUE(ai_reports::guardian_decisions(lock.connection(), book).empty());
    store::set_setting(lock.connection(), key, R"({"a::b::c":"fixed"})");
    const auto decisions = ai_reports::guardian_decisions(lock.connection(), book);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions.at("a::b::c"), GuardianDecision::fixed);
    // In turn: an unknown decision word, a value that is not a string, an array in place of an
    // object, text after the object, and cut-off JSON. Each one is refused, since a partial or
    // empty map would silently lose decisions.
    for (const char* bad : {R"({"a::b::c":"done"})", R"({"a":1})", "[]", R"({"a":"fixed"} x)", "{"}) {
        store::set_setting(lock.connection(), key, bad);
        try {
            ai_reports::guardian_decisions(lock.connection(), book);
            ADD_FAILURE() << bad;
        } catch (const CoreError& e) {
            EXPECT_STREQ(e.what(), "Saved continuity decisions could not be read.");
        }
    }
}

}  // namespace
}  // namespace quenbar::ai_reports::full
