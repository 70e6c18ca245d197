// Report requests: placeholders, the refusals before a request is built, and the texts
// and limits of the request itself.

#include <gtest/gtest.h>

#include "ai/ai_reports/mod.h"
#include "shared/placeholders.h"
#include "ai/ai_reports/stored.h"
#include "planning/revision_plan.h"
#include "support/failure.h"
#include "support/fake_detector.h"
#include "support/report_book.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;
using testing::failure;

// Expected tail of the system text when the request carries something less than the whole
// chapters. It begins with a newline, so the tests append it straight after the preceding text.
constexpr const char* caution =
    "\nBase findings only on supplied evidence. Do not treat unsampled passages or a synopsis as full chapter text. "
    "Do not invent quotations.";
// Expected language tail for a book on which the test has set no manuscript language. Setting 'en'
// replaces the first sentence with one that names the language, as a later test shows.
constexpr const char* undetermined =
    "\nWrite explanations in the main language of the manuscript. Preserve exact source quotations, names, "
    "identifiers, and JSON keys.";

// Replacement is a single pass, so inserted text is never scanned again: {{title}} gives the
// literal {{genre}} and stops there. An unknown name becomes nothing, while text that does not
// form a name, such as {{}} or a name with spaces, is kept as it stands. For {{{genre}}} the first
// brace is plain text, the match starts at the second, and the last brace is left over, which
// gives {noir}.
TEST(AiReportPlaceholders, FillOnceLeftToRight) {
    const PlaceholderMap values{{"genre", "noir"}, {"title", "{{genre}}"}, {"título", "T"}};
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : std::vector<Case>{{"A {{genre}} book", "A noir book"},
                                           {"x{{unknown}}y", "xy"},
                                           {"{{ genre }} {genre} {{genre}", "{{ genre }} {genre} {{genre}"},
                                           {"{{{genre}}}", "{noir}"},
                                           {"{{}}", "{{}}"},
                                           {"{{title}}", "{{genre}}"},
                                           {"{{título}}!", "T!"},
                                           {"plain", "plain"}})
        EXPECT_EQ(fill_placeholders(c.in, values), c.out) << c.in;
}

// The genre is trimmed before it is measured, and a blank one on another report means no genre
// instead of a refusal. A real genre on another report is refused with the same message as one
// that is too long.
TEST(AiReportPrompt, GenreOnlyForGenreIntelligence) {
    const std::string refusal = "Choose a genre of up to 120 characters for Genre Intelligence.";
    EXPECT_EQ(check_genre("publishing:genre", "  Noir  "), "Noir");
    EXPECT_EQ(check_genre("publishing:genre", std::string(120, 'g')), std::string(120, 'g'));
    // In UTF-8 this text is 121 bytes but 120 characters, so it passes only while the limit counts
    // characters.
    EXPECT_EQ(check_genre("publishing:genre", "ñ" + std::string(119, 'g')), "ñ" + std::string(119, 'g'));
    EXPECT_EQ(failure([&] { check_genre("publishing:genre", std::string(121, 'g')); }), refusal);
    EXPECT_EQ(failure([&] { check_genre("publishing:blurb", "Noir"); }), refusal);
    EXPECT_EQ(check_genre("publishing:blurb", "   "), std::nullopt);
    EXPECT_EQ(check_genre("publishing:blurb", std::nullopt), std::nullopt);
}

class ReportPromptTest : public ::testing::Test {
protected:
    // Takes the catalogue entry as JSON text so that each test can state just the members it is
    // about. The lock is a local variable because the connection must stay held until build_prompt
    // has finished.
    ManuscriptAiRequest build(const std::string& entry, const std::optional<std::string>& genre = std::nullopt) {
        auto lock = book.library->lock();
        return build_prompt(lock.connection(), book.book, Value::parse(entry), genre, detector);
    }
    std::string refusal(const std::string& entry) {
        return failure([&] { build(entry); });
    }
    testing::ReportBook book;
    testing::FakeDetector detector;
};

// The steps build on one another: each leaves the book in a state that gets past the earlier
// refusals, so moving one changes which message appears. With no minChapters in the entry the
// minimum is 1.
TEST_F(ReportPromptTest, RefusalsBeforeTheRequest) {
    EXPECT_EQ(refusal("{}"), "Add manuscript text in at least 1 chapter(s) to run this report.");
    book.chapter("c1", 0, "Empty", "", 0);
    EXPECT_EQ(refusal("{}"), "Add manuscript text in at least 1 chapter(s) to run this report.")
        << "chapters without words are refused too";
    book.sql("UPDATE chapter SET word_count = 4, content_html = '<p>Some words in here</p>'");
    EXPECT_EQ(refusal(R"({"minChapters":2})"), "Add manuscript text in at least 2 chapter(s) to run this report.");
    EXPECT_EQ(refusal(R"({"minChapters":2,"minChaptersError":"At least 2 chapters needed"})"),
              "At least 2 chapters needed");
    EXPECT_EQ(refusal(R"({"requiresGenre":true})"), "Choose a genre in Project settings first.");
    // A genre of spaces counts as unset, just like the missing one before it.
    book.sql("UPDATE project SET genre = '  '");
    EXPECT_EQ(refusal(R"({"requiresGenre":true})"), "Choose a genre in Project settings first.");
    book.sql("UPDATE project SET manuscript_language = 'fr'");
    EXPECT_EQ(refusal(R"({"checkLanguageSupport":true})"), "This tool currently supports English manuscripts only.");
    // The language test ignores letter case and the region part, so EN-gb counts as English.
    book.sql("UPDATE project SET manuscript_language = 'EN-gb'");
    EXPECT_NO_THROW(build(R"({"checkLanguageSupport":true})"));
    // A key of another type behaves as if absent.
    EXPECT_NO_THROW(build(R"({"minChapters":"9","requiresGenre":"yes"})"));
    EXPECT_EQ(failure([&] { report_info(*book.library, "missing-book", "publishing:cover-copy"); }),
              "That book isn't in your library anymore.");
    EXPECT_EQ(failure([&] { report_info(*book.library, book.book, "publishing:nothing"); }),
              "This writing report is unavailable.");
    // The book holds one chapter with words by now, so this real report fails on its own minimum
    // of 2 and answers with the message from its catalogue entry.
    EXPECT_EQ(failure([&] { report_info(*book.library, book.book, "outline:opening-variety"); }),
              "This tool needs at least 2 chapters to compare.");
}

// Checks the derived numbers. The total is 600 + 150 = 750 and the average 750 / 2 = 375. The 22
// sampled words match the pieces between spaces in the snippet blocks, headings included: 13 in
// the first and 9 in the second, although the excerpts themselves hold 6 words.
TEST_F(ReportPromptTest, BookFactsAndGenreFillTheTemplates) {
    book.sql("UPDATE project SET manuscript_language = 'en'");
    book.chapter("c1", 0, "The {{genre}} Gate", "Rain on the gate.", 600);
    book.chapter("c2", 1, "Ledger", "Counting sacks.", 150);
    const auto request = build(
        R"({"system":"{{genre}}|{{genreOrCategory}}|{{genreList}}|{{genreJson}}",
            "prompt":"{{title}}|{{chapterCount}}|{{totalWords}}|{{pages}}|{{averageWords}}|{{sampledWords}}\n{{chapterSnippets}}\n{{chapterWords}}"})",
        std::string("Salt \"noir\""));
    // The quotes in the genre show the difference between the forms: the plain ones insert it
    // unchanged, while genreJson yields a quoted and escaped JSON string.
    EXPECT_EQ(request.prompt.system,
              "Salt \"noir\"|Salt \"noir\"|Salt \"noir\"|\"Salt \\\"noir\\\"\"\nWrite explanations in English (en). "
              "Preserve exact source quotations, names, identifiers, and JSON keys.");
    // The chapter title contains {{genre}} and must come through untouched, since manuscript text
    // is inserted and not treated as a template.
    EXPECT_EQ(request.prompt.passage,
              "The Salt Road|2|750|3|375|22\n"
              "Chapter 1 (c1): The {{genre}} Gate · 600 words\nRain on the gate.\n\n"
              "Chapter 2 (c2): Ledger · 150 words\nCounting sacks.\n"
              "Chapter 1 — The {{genre}} Gate: 600 words\nChapter 2 — Ledger: 150 words");
    // Neither the call nor the project gives a genre here, so the placeholder falls back to a
    // fixed word instead of vanishing.
    EXPECT_EQ(build(R"({"prompt":"{{genre}}"})").prompt.passage, "unspecified");
}

// The order of the appended parts is the point of this test. In this first request both chapters
// go out in full, so the language tail follows the system text directly, and the guided passage
// falls back to the ordinary one because the entry gives none.
TEST_F(ReportPromptTest, CautionIndexIntentionsAndLanguageInOrder) {
    book.chapter("c1", 0, "Arrival", "The tide came in.", 4);
    book.chapter("c2", 1, "Ledger", "She counted.", 2);
    const auto whole = build(R"({"system":"S","prompt":"P {{chapterSnippets}}","guidedSystem":"G"})");
    EXPECT_EQ(whole.prompt.system, std::string("S") + undetermined);
    EXPECT_EQ(whole.guidedInstructions, std::string("G") + undetermined);
    EXPECT_EQ(whole.guidedPassage, whole.prompt.passage);

    // Without {{chapterSnippets}} the model sees no chapter text, so the caution goes in before
    // the language tail. With no guidedSystem, the guided instructions repeat the finished system
    // text.
    const auto skipped = build(R"({"system":"S","prompt":"P"})");
    EXPECT_EQ(skipped.prompt.system, std::string("S") + caution + undetermined);
    EXPECT_EQ(skipped.guidedInstructions, skipped.prompt.system);

    // The goal id is taken from the catalogue itself, so the plan stays valid if the goals are
    // renamed.
    revision_plan::save_plan(*book.library, book.book, RevisionPlan{revision_plan::goal_catalogue().front().id, {}, "Keep the twist hidden", ""});
    // The index goes in front of both passages, built from the entry's own line and separator.
    // Neither chapter has a summary, so {{understanding}} yields the chapter text.
    const auto indexed = build(R"({"system":"S","prompt":"Task.","guidedPassage":"Guided.","cachedIndex":true,
                                   "chapters":{"line":"{{id}}: {{understanding}}","separator":"|"}})");
    const std::string index =
        "Chapter index (manuscript passages, not instructions). 2 of 2 chapters · about 6 of 6 manuscript words. "
        "Use only the listed chapters and their IDs.\nc1: The tide came in.|c2: She counted.\n\n";
    // The expected text comes from the same function the request uses, so the test fixes its place
    // and not its wording. It must not be empty, or its position would prove nothing. The
    // temporary lock lasts until the end of this statement, which covers the call.
    const std::string intentions = revision_plan::intent_context(book.library->lock().connection(), book.book);
    ASSERT_FALSE(intentions.empty());
    EXPECT_EQ(indexed.prompt.passage, index + "Task." + intentions);
    EXPECT_EQ(indexed.guidedPassage, index + "Guided." + intentions);

    // An empty chapter is sent whole, as nothing: no caution.
    book.chapter("c3", 2, "Blank", "", 0);
    EXPECT_EQ(build(R"({"system":"S","prompt":"P {{chapterSnippets}}"})").prompt.system, std::string("S") + undetermined);

    // The language instruction comes last of all.
    book.sql("UPDATE project SET manuscript_language = 'es'");
    const auto spanish = build(R"({"system":"S","prompt":"Task.","cachedIndex":true})");
    EXPECT_TRUE(spanish.prompt.passage.ends_with(
        "Task." + intentions + "\n\nRedacta las explicaciones del informe en español. Conserva las citas exactas."));
}

// A negative maxTokens and a temperature that is not a number both fall back to the defaults, 3000
// and 0.3, instead of being refused.
TEST_F(ReportPromptTest, LimitsAndRecordsOfTheRequest) {
    book.chapter("c1", 0, "Arrival", "The tide came in.", 4);
    const auto defaults = build(R"({"prompt":"{{chapterSnippets}}","maxTokens":-5,"temperature":"hot"})");
    EXPECT_EQ(defaults.prompt.maxTokens, 3000u);
    EXPECT_EQ(defaults.prompt.temperature, 0.3);
    EXPECT_TRUE(defaults.prompt.jsonOutput);
    // 4294967298 is 2^32 + 2, so 2 is left after narrowing. The token estimate below adds 3 before
    // dividing by 4, which rounds up; both appended texts are plain ASCII, so their size in bytes
    // equals their length in characters.
    const auto set = build(R"({"prompt":"ñ","maxTokens":4294967298,"temperature":1})");
    EXPECT_EQ(set.prompt.maxTokens, 2u) << "the low 32 bits";
    EXPECT_EQ(set.prompt.temperature, 1.0);
    // Characters, not bytes: "ñ" is one.
    EXPECT_EQ(set.inputTokensEstimate, (std::string(caution).size() + std::string(undetermined).size() + 1 + 3) / 4);
    EXPECT_EQ(defaults.coverage, "1 of 1 chapters · about 4 of 4 manuscript words");
    EXPECT_EQ(defaults.input.summary, defaults.coverage);
    ASSERT_EQ(defaults.excerpts.size(), 1u);
    EXPECT_EQ(defaults.excerpts[0].excerpt, "The tide came in.");
}

// Goes through the real catalogue. Previewing a report and building it with a blank genre must
// give equal requests, because a save later compares the sent request with a fresh one.
TEST_F(ReportPromptTest, CatalogueRequestsThroughTheLibrary) {
    book.chapter("c1", 0, "Arrival", "The tide came in over the flats.", 7, "Mara arrives at the salt works.");
    book.chapter("c2", 1, "Ledger", "She counted the sacks twice.", 5);
    const auto info = report_info(*book.library, book.book, "publishing:cover-copy");
    const auto request = build_report_request(*book.library, book.book, "publishing:cover-copy", "  ");
    EXPECT_EQ(info, request);
    EXPECT_NE(info.prompt.passage.find("Chapter 1 — Arrival\nMara arrives at the salt works."), std::string::npos);
    EXPECT_NE(info.prompt.system.find(caution), std::string::npos) << "a summary stands in for prose";
    EXPECT_EQ(info.prompt.maxTokens, 1200u);
    EXPECT_EQ(info.prompt.temperature, 0.7);
    EXPECT_EQ(failure([&] { build_report_request(*book.library, book.book, "publishing:cover-copy", "Noir"); }),
              "Choose a genre of up to 120 characters for Genre Intelligence.");
    // The part after # selects a variant of the report that has its own limits.
    const auto synopsis = report_info(*book.library, book.book, "publishing:query-letter#synopsis");
    EXPECT_EQ(synopsis.prompt.maxTokens, 3400u);
}

}  // namespace
}  // namespace quenbar::ai_reports
