// The language a report is written in, its instruction texts, and the check that a Spanish
// report's reply is Spanish.

#include <gtest/gtest.h>

#include "ai/ai_reports/language.h"
#include "ai/ai_reports/mod.h"
#include "support/failure.h"
#include "support/fake_detector.h"
#include "support/report_book.h"

namespace quenbar::ai_reports::language {
namespace {

using safe_json::Value;

// The preface goes before the system text and the suffix after the passage. Both are compared in
// full, so a change of wording in the instructions has to be made here too.
constexpr const char* preface =
    "El informe para el autor va en español (Spanish). Escribe en español las notas, los títulos redactados, las "
    "descripciones, las valoraciones y las sugerencias. Conserva literalmente las citas del manuscrito, los nombres, "
    "los identificadores, las referencias de capítulo y las claves y los valores fijos del esquema JSON.\n\n";
constexpr const char* suffix = "\n\nRedacta las explicaciones del informe en español. Conserva las citas exactas.";

TEST(AiReportLanguage, InstructionsByTag) {
    struct Case {
        const char* tag;
        std::string system;
        std::string passage;
    };
    const std::string named = ". Preserve exact source quotations, names, identifiers, and JSON keys.";
    // Spanish is recognised by the language part of the tag in either case, with or without a
    // region. "esp" only begins like it, so it is handled as an unknown tag and named by the tag
    // itself. For languages other than Spanish the passage stays as it was, and "und" points to
    // the manuscript's main language.
    const std::vector<Case> cases = {
        {"es-MX", preface + std::string("S"), "P" + std::string(suffix)},
        {"SPA", preface + std::string("S"), "P" + std::string(suffix)},
        {"esp", "S\nWrite explanations in esp (esp)" + named, "P"},
        {"fr", "S\nWrite explanations in French (fr)" + named, "P"},
        {"pt-BR", "S\nWrite explanations in Brazilian Portuguese (pt-BR)" + named, "P"},
        {"und",
         "S\nWrite explanations in the main language of the manuscript. Preserve exact source quotations, names, "
         "identifiers, and JSON keys.",
         "P"},
    };
    for (const Case& c : cases) {
        // spanish_instructions edits both strings in place, so each case starts from new ones.
        std::string system = "S", passage = "P";
        spanish_instructions(c.tag, system, passage);
        EXPECT_EQ(system, c.system) << c.tag;
        EXPECT_EQ(passage, c.passage) << c.tag;
    }
}

// The id and title are the same for each excerpt because these tests depend on the text alone.
std::vector<ReportChapterExcerpt> excerpts(const std::vector<std::string>& texts) {
    std::vector<ReportChapterExcerpt> out;
    for (const auto& text : texts) out.push_back({"id", "title", text});
    return out;
}

TEST(AiReportLanguage, OutputLanguageDetectedOnlyWithoutATag) {
    testing::FakeDetector detector;
    const auto spanish = excerpts({"  el perro y la casa  "});
    struct Case {
        const char* tag;
        std::optional<Detection> found;
        std::string expected;
    };
    // Detection can only turn a blank or "und" tag into "es", and the confidence has to be above
    // 0.9: 0.95 passes, 0.9 does not. A confident French result still gives "und", and a real tag
    // such as "pt-BR" is kept whatever the detector says.
    const std::vector<Case> cases = {
        {"UND", Detection{"es", 0.95}, "es"}, {"", Detection{"es", 0.95}, "es"},   {"und", Detection{"es", 0.85}, "und"},
        {"und", Detection{"es", 0.9}, "und"}, {"und", Detection{"fr", 0.99}, "und"},
        {"pt-BR", Detection{"es", 0.99}, "pt-BR"},
    };
    for (const Case& c : cases) {
        detector.fixed = c.found;
        EXPECT_EQ(output_language(c.tag, spanish, detector), c.expected) << c.tag;
    }
    // The cases above left their queries in the list, so it is emptied before checking that blank
    // excerpts cause none.
    detector.asked.clear();
    detector.fixed = Detection{"es", 0.99};
    EXPECT_EQ(output_language("", {}, detector), "und");
    EXPECT_EQ(output_language("", excerpts({" ", ""}), detector), "und");
    EXPECT_TRUE(detector.asked.empty()) << "no excerpt, nothing to detect";

    // Three excerpts spread over those that are not blank, each cut to 600 characters.
    const auto many = excerpts({"one", " ", "two", std::string(700, 'x'), "four", "five  "});
    output_language("und", many, detector);
    ASSERT_EQ(detector.asked.size(), 1u);
    // Five excerpts are not blank, and an even spread of three takes the first, third and fifth.
    // If the blank one were counted, the middle pick would be "two". The two spaces after "five"
    // come out as one.
    EXPECT_EQ(detector.asked[0], "one " + std::string(600, 'x') + " five ");
}

TEST(AiReportLanguage, ExplanationTextsDepthFirstByKey) {
    const Value reply = Value::parse(R"({
        "zeta": {"note": "last"},
        "chapters": [{"note": "first", "title": "not prose"}, {"detail": "second", "suggestions": ["third", 4]}],
        "assessment": "top",
        "description": 5,
        "items": ["no key"]
    })");
    // Keys are visited in sorted order, not in the order written, so "assessment" comes first and
    // "zeta" last. Strings inside a list under a prose key count, as "third" does, while numbers,
    // titles and strings under other keys are dropped.
    EXPECT_EQ(explanation_texts(reply), (std::vector<std::string>{"top", "first", "second", "third", "last"}));
    // A bare string has no key that marks it as prose, so it gives nothing, while a list at the
    // top level is still searched.
    EXPECT_TRUE(explanation_texts(Value("note")).empty());
    EXPECT_EQ(explanation_texts(Value::parse(R"([{"note":"a"}])")), std::vector<std::string>{"a"});
}

TEST(AiReportLanguage, QuotationsDoNotCountAgainstTheReply) {
    testing::FakeDetector detector;
    EXPECT_FALSE(not_spanish("el \"the and is of\" y la «the and» casa “the of is”", detector));
    // Each quotation, whichever of the three quote styles it uses, is replaced by a single space.
    // With the spaces around it that makes three in a row.
    EXPECT_EQ(detector.asked.back(), "el   y la   casa  ");
    // A straight quotation across a line break is no quotation.
    EXPECT_TRUE(not_spanish("la \"x and\nis of the\" y", detector));
    testing::FakeDetector unsure;
    // A confidence of exactly 0.9 is not enough to call a reply wrong, the same bound that
    // output_language uses.
    unsure.confidence = 0.9;
    EXPECT_FALSE(not_spanish("the and is", unsure));
}

TEST(AiReportLanguage, SpanishRepliesGetOneRetry) {
    testing::FakeDetector detector;
    const std::string english15 = "the and is of the story is slow and the middle of the book is";
    const std::string spanish_note = "el ritmo de la historia y el final de la novela";
    struct Case {
        const char* name;
        std::string reply;
        bool wrong;
    };
    // The amount of English is weighed against the rest. Five English words fail alone but pass
    // beside 22 Spanish ones, while 15 beside 33 fail. English inside quotation marks is removed
    // first, and a reply without prose has nothing to judge.
    const std::vector<Case> cases = {
        {"english notes", R"({"notes":[{"note":")" + english15 + R"("}]})", true},
        {"quoted english", R"({"note":"el libro y la casa \")" + english15 + R"(\""})", false},
        {"one short english note alone", R"({"note":"the and is of it"})", true},
        {"short english among spanish", R"({"a":{"note":"the and is of it"},"b":{"note":")" + spanish_note +
                                            R"("},"c":{"note":")" + spanish_note + R"("}})",
         false},
        {"long english among spanish", R"({"a":{"note":")" + english15 + R"("},"b":{"note":")" + spanish_note +
                                           R"("},"c":{"note":")" + spanish_note + " " + spanish_note + R"("}})",
         true},
        {"no prose", R"({"score":3})", false},
    };
    for (const Case& c : cases) {
        bool retry_used = false;
        const std::vector<Value> values{Value::parse(c.reply)};
        // The first wrong reply returns true and sets the flag, which tells the caller to try once
        // more. A reply that passes leaves the flag unset, so the retry is still available.
        EXPECT_EQ(check_spanish("es", retry_used, values, detector), c.wrong) << c.name;
        EXPECT_EQ(retry_used, c.wrong) << c.name;
        // The flag is now set, so the same reply fails with an error instead of asking for another
        // retry. The regional tag "es-ES" is checked like "es".
        if (c.wrong)
            EXPECT_EQ(testing::failure([&] { check_spanish("es-ES", retry_used, values, detector); }),
                      "The model did not write the report in Spanish. Try another model.")
                << c.name;
        // A new flag keeps the used retry out of this check. Reports in other languages are not
        // judged, not even when the reply is the one that failed for Spanish.
        bool other = false;
        EXPECT_FALSE(check_spanish("en", other, values, detector)) << c.name;
    }
}

TEST(AiReportLanguage, SpanishBookGetsSpanishInstructionsInBothForms) {
    testing::ReportBook book;
    testing::FakeDetector detector;
    book.chapter("c1", 0, "Uno", "el perro y la casa de la abuela", 8);
    // 0.95 is above the bound in output_language, so a book without a language tag counts as
    // Spanish.
    detector.fixed = Detection{"es", 0.95};
    auto lock = book.library->lock();
    const auto request =
        build_prompt(lock.connection(), book.book, Value::parse(R"({"system":"S","prompt":"{{chapterSnippets}}"})"),
                     std::nullopt, detector);
    // The plain prompt and the guided form carry separate copies of the instructions, so both are
    // checked. Only the start and end are compared, which leaves the text between them free to
    // differ.
    EXPECT_TRUE(request.prompt.system.starts_with(preface));
    EXPECT_TRUE(request.guidedInstructions.starts_with(preface));
    EXPECT_TRUE(request.prompt.passage.ends_with(suffix));
    EXPECT_TRUE(request.guidedPassage.ends_with(suffix));
}

TEST(AiReportLanguage, ShippedDetectorNamesSpanishAndEnglish) {
    const Detector& detector = default_detector();
    const auto spanish = detector.detect(
        "El perro de mi vecino ladra todas las noches y no me deja dormir; estoy muy cansado de esta situación y "
        "mañana hablaré con él.");
    ASSERT_TRUE(spanish);
    EXPECT_EQ(spanish->language, "es");
    // The confidence must pass the 0.9 bound that the language checks use; a detector that named
    // Spanish with less would never switch a report to it.
    EXPECT_GT(spanish->confidence, 0.9);
    EXPECT_LE(spanish->confidence, 1.0);
    const auto english = detector.detect(
        "The pacing of the middle chapters is slow, and the reader loses track of what the heroine wants.");
    ASSERT_TRUE(english);
    EXPECT_EQ(english->language, "en");
    // The bytes 0xFF and 0xFE cannot occur in UTF-8. The detector gives no result for such text,
    // even though the words around them are Spanish.
    EXPECT_FALSE(detector.detect("La casa \xff\xfe de la abuela y el perro").has_value()) << "not UTF-8";
    EXPECT_FALSE(not_spanish("", detector));
}

}  // namespace
}  // namespace quenbar::ai_reports::language
