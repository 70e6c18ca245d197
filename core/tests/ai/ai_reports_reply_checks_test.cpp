/*
 * Tests what a model's reply must pass before it is kept as a report: extracting a JSON object
 * from free text, holding it against the report's schema, and comparing its chapter ids with the
 * chapters that were sampled. Most tables run through one helper that turns a thrown refusal into
 * its message, with empty text for a pass. parse_report_reply differs, since it lists the members
 * that are wrong and throws just when the report has no schema. Where a reply has several faults,
 * the first one found decides the message, so the tables also fix the order of the checks.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ai/ai_reports/reply_checks.h"
#include "store/core_error.h"

namespace quenbar::ai_reports {
namespace {

using safe_json::Value;

// Stands for a reply in which no complete JSON object can be read, whichever check met it first.
const std::string incomplete = "The model returned an incomplete report. Try again or choose another model.";
const std::string outside =
    "The report refers to a chapter outside the manuscript sample. Run it again or choose another provider.";
// Used for lists of ids under chapterIds; a single id field with a bad chapter gives the message
// above instead.
const std::string unknown = "The report contains an unknown chapter reference.";
const std::string no_assessment =
    "The model did not return an assessment for each chapter in the sample. Run the report again or choose a "
    "different provider.";

// The refusal a check gives, or empty text when it passes.
std::string refusal(const std::function<void()>& check) {
    // An exception of another type is not caught here and fails the test, so a crash in a check
    // cannot pass for a refusal.
    try {
        check();
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        return e.what();
    }
    return "";
}

// Holds the four required members, in an order other than byte order, so that a later test can see
// them being sorted.
const std::string valid_letter =
    R"({"queryLetter":"Dear agent","hookVariants":[{"hook":"h","angle":"a"}],"tips":["t"],"compTitles":[]})";

TEST(AiReportReply, ParseJsonIsLenientAndCompact) {
    // The words around the object are dropped, keys are sorted and spaces go. The doubled
    // backslash puts a JSON tab escape into the reply, and it comes out as the same escape.
    EXPECT_EQ(parse_reply_json("Here you go:\n{ \"b\" : [1, 2.5], \"a\" : \"x\\ty\" } thanks"),
              R"({"a":"x\ty","b":[1,2.5]})");
    // A raw line break inside a string is not valid JSON, yet it is accepted here and written back
    // as an escape.
    EXPECT_EQ(parse_reply_json("{\"a\":\"line\nbreak\"}"), R"({"a":"line\nbreak"})");
    // Leniency ends at structure: an array alone, or an object that is cut off before its closing
    // brace, is refused and not repaired.
    for (const char* reply : {"", "no object here", "[1,2]", "{\"a\":", "{\"a\":1"})
        EXPECT_EQ(refusal([&] { parse_reply_json(reply); }), incomplete) << reply;
}

// A fault deep inside a member is reported under the top-level name, once. Both hookVariants
// entries are broken in one case and the name still appears a single time, while the unknown
// member x is ignored. The list is in byte order, not in the order of the schema or the reply.
TEST(AiReportReply, ParseReplyNamesTopLevelMembers) {
    struct Case {
        std::string reply;
        std::vector<std::string> wrong;
    };
    const Case cases[] = {
        {valid_letter, {}},
        {"Sure! Here is the letter. " + valid_letter, {}},
        // Nothing readable: the root's required members, in byte order.
        {"no json", {"compTitles", "hookVariants", "queryLetter", "tips"}},
        {"{}", {"compTitles", "hookVariants", "queryLetter", "tips"}},
        {R"({"queryLetter":null,"hookVariants":[{"hook":1},{"angle":2}],"tips":[],"compTitles":[],"x":1})",
         {"hookVariants", "queryLetter"}},
        {R"({"queryLetter":"q","hookVariants":[],"tips":[3],"compTitles":"c"})", {"compTitles", "tips"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_report_reply("publishing:query-letter", c.reply), c.wrong) << c.reply;

    // Members that are not required are only tested when given.
    EXPECT_EQ(parse_report_reply("outline:opening-variety", R"({"chapters":[],"varietyScore":11})"),
              (std::vector<std::string>{"dominantType", "recommendation", "repetitiveCount", "varietyScore"}));
}

TEST(AiReportReply, ChecksWithoutSchemaRefuse) {
    // The reply is a complete one, so the id alone can cause the refusal. An id that merely begins
    // like a real variant does not fall back to it.
    for (const char* id : {"", "analysis:voice-dna", "publishing:query-letter#synopsis-x", "tool:x"}) {
        EXPECT_EQ(refusal([&] { parse_report_reply(id, valid_letter); }), "This writing report is unavailable.")
            << id;
        EXPECT_EQ(refusal([&] { validate_analysis_report(id, valid_letter); }), "This writing report is unavailable.")
            << id;
    }
}

TEST(AiReportReply, EditorialToolRepliesFollowTheToolSchema) {
    // One finding that passes as it stands; the later cases change a single thing about it.
    const std::string finding =
        R"({"title":"t","description":"d","kind":"error","category":"prose","severity":"minor","suggestion":"s",)"
        R"("evidence":[{"chapterId":"c1","quote":"A quoted passage."}]})";
    EXPECT_NO_THROW(validate_analysis_report("tool:prose", R"({"summary":"s","findings":[)" + finding + "]}"));
    // "prose" allows only prose and style findings.
    std::string continuity = finding;
    // The 7 is the length of the word with its two quotes, so exactly the category value is
    // swapped and the JSON stays well formed.
    continuity.replace(continuity.find("\"prose\""), 7, "\"continuity\"");
    EXPECT_NE(refusal([&] { validate_analysis_report("tool:prose", R"({"summary":"s","findings":[)" + continuity + "]}"); }),
              "");
    EXPECT_NE(refusal([&] { validate_analysis_report("tool:prose", R"({"summary":"s"})"); }), "");
}

TEST(AiReportReply, ValidateAnalysisNamesTheFirstFailingNode) {
    struct Case {
        std::string reply;
        std::string refusal;
    };
    const auto invalid = [](const std::string& path) {
        return "The model returned an incomplete or invalid value for " + path +
               ". Your previous report is still available.";
    };
    // This and the next text are fragments: a full chapter entry, and the remaining required
    // members without the outer braces, so that each case can join them as it needs.
    const std::string chapter = R"({"id":"c1","openingType":"action","firstLine":"It rained.","strength":7,)"
                                R"("repetitive":false,"note":"n"})";
    const std::string rest = R"("varietyScore":5,"dominantType":"action","repetitiveCount":0,"recommendation":"r")";
    // Repeating a chapter passes, since the schema says nothing about ids;
    // check_chapter_assessments handles that. Missing members are named in the order the schema
    // requires them, so an object with just chapters fails at varietyScore. In the last schema
    // case 5.0 counts as a whole number, which leaves the null recommendation as the first fault.
    const Case cases[] = {
        {"{\"chapters\":[" + chapter + "]," + rest + "}", ""},
        {"{\"chapters\":[" + chapter + "," + chapter + "]," + rest + ",\"extra\":{}}", ""},
        {"{\"chapters\":[]}", invalid("report.varietyScore")},
        {"{\"chapters\":[" + chapter + ",{\"id\":\"c2\"}]," + rest + "}", invalid("report.chapters[1].openingType")},
        {R"({"chapters":[{"id":"c1","openingType":"Action","firstLine":"f","strength":7.5,"repetitive":false,"note":"n"}],)" +
             rest + "}",
         invalid("report.chapters[0].openingType")},
        {R"({"chapters":[],"varietyScore":5.0,"dominantType":"a","repetitiveCount":0,"recommendation":null})",
         invalid("report.recommendation")},
        {"nothing", incomplete},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { validate_analysis_report("outline:opening-variety", c.reply); }), c.refusal)
            << c.reply;
    // The returned text is the rewritten object, with keys sorted at each level, and not the reply
    // as received.
    EXPECT_EQ(validate_analysis_report("publishing:query-letter", "Report:\n" + valid_letter),
              R"({"compTitles":[],"hookVariants":[{"angle":"a","hook":"h"}],"queryLetter":"Dear agent","tips":["t"]})");
}

TEST(AiReportReply, BlankComparisonsAreDropped) {
    // Blank texts are removed and nothing else is, so the number 3 stays beside "a".
    const std::string comparisons = R"("comparisons":["a","","  ",3])";
    const std::string voice =
        R"({"summary":"s","profile":{"vocabulary":{"score":7,"description":"d"},"rhythm":{"score":6,"description":"d"},)"
        R"("imagery":{"score":5,"description":"d"},"tone":{"score":8,"description":"d"},)"
        R"("interiority":{"score":4,"description":"d"}},"signatureMoves":[],)" + comparisons + R"(,"recommendation":"r"})";
    const std::string engagement =
        R"({"summary":"s","predictedReadThrough":60,"chapters":[{"id":"c1","engagement":7,"dropOffRisk":"low",)"
        R"("reason":"r"}],)" + comparisons + R"(,"recommendation":"r"})";
    for (const auto& [id, reply] : {std::pair<std::string, std::string>{"analysis:ai-voice-dna", voice},
                                    std::pair<std::string, std::string>{"analysis:ai-engagement", engagement}}) {
        const auto checked = Value::parse(validate_analysis_report(id, reply));
        EXPECT_EQ(checked.at("comparisons"), Value::parse(R"(["a",3])")) << id;
        EXPECT_EQ(checked.at("summary"), "s") << id;
    }
    // A failing node deep in the profile is named by its full path.
    auto wrong = voice;
    // The match is 9 characters long and occurs once, under vocabulary, so just that score leaves
    // its allowed range.
    wrong.replace(wrong.find(R"("score":7)"), 9, R"("score":11)");
    EXPECT_EQ(refusal([&] { validate_analysis_report("analysis:ai-voice-dna", wrong); }),
              "The model returned an incomplete or invalid value for report.profile.vocabulary.score. Your previous "
              "report is still available.");
}

// A key that ends in ChapterId must hold an allowed id, whatever comes before it, but a value that
// is not text is passed over. A chapterIds list is stricter: each member must be a text that is
// allowed. A plain id is judged only when its nearest named parent is chapters, so an id inside
// scenes passes even within a chapter. With no allowed chapters, any id given as text in these
// places is refused.
TEST(AiReportReply, ChapterReferences) {
    struct Case {
        const char* reply;
        std::set<std::string> allowed;
        std::string refusal;
    };
    const std::set<std::string> ab{"a", "b"};
    const Case cases[] = {
        {R"({"chapterId":"a","weakestEndingChapterId":"b","chapterIds":["a","b"]})", ab, ""},
        {R"({"weakestEndingChapterId":"z"})", ab, outside},
        {R"({"notes":[{"chapterId":"z"}]})", ab, outside},
        {R"({"ChapterId":"z"})", ab, outside},
        {R"({"chapterId":3,"strongestEndingChapterId":null})", ab, ""},
        {R"({"chapterId":"a"})", {}, outside},
        {R"({"chapterIds":["a","z"]})", ab, unknown},
        {R"({"chapterIds":["a",1]})", ab, unknown},
        {R"({"chapterIds":[]})", {}, ""},
        {R"({"chapterIds":"z"})", ab, ""},
        {R"({"chapterIds":["a"]})", {}, unknown},
        {R"({"chapters":[{"id":"z"}]})", ab, outside},
        {R"({"scenes":[{"id":"z"}]})", ab, ""},
        {R"({"chapters":[{"scenes":[{"id":"z"}]}]})", ab, ""},
        {R"({"chapters":{"id":"z"}})", ab, outside},
        {R"({"id":"z"})", ab, ""},
        // Byte order of keys decides which failure comes first.
        {R"({"zChapterId":"z","chapterIds":["z"]})", ab, unknown},
        {R"({"aChapterId":"z","chapterIds":["z"]})", ab, outside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { check_chapter_refs(Value::parse(c.reply), "", c.allowed); }), c.refusal) << c.reply;
}

// References are checked before coverage: ids a and z against a and b give the outside message,
// not the missing assessment one. Coverage then needs a chapters list as long as the given ids and
// containing each of them. Two entries for a have the right length but lack b, and a third entry
// without an id makes the list too long. Reports that are not held to coverage may name some
// chapters or none, but a reply without an object is refused under any id.
TEST(AiReportReply, ChapterAssessments) {
    struct Case {
        const char* id;
        const char* reply;
        std::vector<std::string> ids;
        std::string refusal;
    };
    const std::vector<std::string> ab{"a", "b"};
    const char* opening = "outline:opening-variety";
    const Case cases[] = {
        {opening, R"(Prose first. {"chapters":[{"id":"b"},{"id":"a"}]})", ab, ""},
        {opening, R"({"chapters":[{"id":"a"},{"id":"a"}]})", ab, no_assessment},
        {opening, R"({"chapters":[{"id":"a"},{"id":"b"},{"note":"x"}]})", ab, no_assessment},
        {opening, R"({"chapters":[{"id":"a"}]})", ab, no_assessment},
        {opening, R"({"chapters":[{"id":"a"},{"id":1}]})", ab, no_assessment},
        {opening, R"({"chapters":[{"id":"a"},{"id":"z"}]})", ab, outside},
        {opening, R"({"chapters":[{"id":"a"},{"id":"b"}],"weakestEndingChapterId":"c"})", ab, outside},
        {opening, R"({"chapters":{"id":"a"}})", {"a"}, no_assessment},
        {opening, R"({"summary":"s"})", ab, no_assessment},
        // Duplicates in the given ids count towards the length.
        {opening, R"({"chapters":[{"id":"a"},{"id":"a"}]})", {"a", "a"}, ""},
        {opening, R"({"chapters":[]})", {}, ""},
        {opening, R"({"summary":"s"})", {}, no_assessment},
        // The other two reports that assess every sampled chapter once.
        {"outline:chapter-retitler", R"({"chapters":[{"id":"a","suggestions":[{"title":"t"}]},{"id":"b"}]})", ab, ""},
        {"outline:chapter-retitler", R"({"chapters":[{"id":"a"}]})", ab, no_assessment},
        {"outline:cliffhanger-maker", R"({"chapters":[{"id":"b"},{"id":"a"}]})", ab, ""},
        {"outline:cliffhanger-maker", R"({"chapters":[{"id":"a"},{"id":"a"}]})", ab, no_assessment},
        {"outline:titles", R"({"chapters":[{"id":"a"}]})", ab, ""},
        {"publishing:cover-copy", R"({"summary":"s"})", {}, ""},
        {"publishing:cover-copy", R"({"chapters":[{"id":"a"}]})", ab, ""},
        {"publishing:cover-copy", R"({"chapterId":7})", ab, ""},
        {"any:id", "no object", ab, incomplete},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { check_chapter_assessments(c.id, c.reply, c.ids); }), c.refusal)
            << c.id << " " << c.reply;
}

}  // namespace
}  // namespace quenbar::ai_reports
