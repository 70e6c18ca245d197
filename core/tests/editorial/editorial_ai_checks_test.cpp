/*
 * Exercises the path from preparing an AI check request to saving the model's reply, against a
 * temporary library filled with small books. Each test builds a book, asks prepare_check for the
 * prompt, sources and input hash, and, where saving is tested, hands a handmade JSON reply to
 * apply_result together with a hash. That hash ties a reply to the text it was written for, so it
 * must be taken before the text is changed. Results are read both from the returned outcome and by
 * SQL from the run and finding tables. No model is called, so the replies are fully under the
 * tests' control.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/core_error.h"
#include "editorial/ai_checks.h"
#include "editorial/input_hash.h"
#include "editorial/revisions.h"
#include "store/connection.h"
#include "support/editorial_library.h"

namespace quenbar::editorial::ai_checks {
namespace {

const CheckScope whole{CheckScope::manuscript{}};

// Letters only, so every sentence is its own text.
std::string tag(std::size_t n) {
    std::string out = "q";
    // Writes n in base 26 with the lowest digit first, so 0 gives "qaaa", 1 gives "qbaa" and 26
    // gives "qaba". Three digits keep tags distinct up to 17,575, far above the 62 needed here.
    for (int i = 0; i < 3; ++i, n /= 26) out += static_cast<char>('a' + n % 26);
    return out;
}

struct AiChecksTest : ::testing::Test {
    testing::EditorialLibrary lib;

    // Takes pairs of chapter title and paragraphs. The intake allows AI because prepare_check
    // refuses a project without that permission, which the first test proves by switching it off
    // again.
    std::string book_of(const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters) {
        ManuscriptIntake intake = testing::consented_intake("Client");
        intake.aiAllowed = true;
        intake.manuscriptLanguage = "en";
        return editorial::manuscript::create_project(*lib.library, intake, testing::paragraphs_chapters(chapters));
    }
    std::vector<std::string> chapter_ids(const std::string& book) {
        std::vector<std::string> ids;
        const std::string out = lib.sql("SELECT id FROM chapter WHERE project_id='" + book + "' ORDER BY position");
        // Rows come back one per line, and the first 36 characters of each are the id. The loop
        // relies on a newline after the last row: find then lands on it and at becomes out.size().
        // Without it, npos + 1 would wrap to 0 and start over.
        for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) ids.push_back(out.substr(at, 36));
        return ids;
    }
    // The fixed 1 is the version of a newly created book. The revision test works on version 2 and
    // therefore calls prepare_check itself.
    EditorialAiCheck request(const std::string& book, Preset preset, const CheckScope& scope = whole,
                             const std::string& instructions = "") {
        return prepare_check(*lib.library, book, preset, scope, 1, instructions);
    }
    CheckOutcome save(const std::string& book, const std::string& reply, const std::string& hash = "") {
        // An empty hash means "take it from the text as it is now", so the save counts as current.
        // Passing an earlier hash imitates a reply that arrives after the request was made.
        const std::string input = hash.empty() ? request(book, Preset::pacing).inputHash : hash;
        return apply_result(*lib.library, book, Preset::pacing, whole, 1, "", input, reply);
    }
    // Turns a CoreError into its message so that tests can compare wording. An empty result means
    // nothing was refused; an exception of another type escapes and fails the test.
    std::string refusal(const std::function<void()>& call) {
        try {
            call();
        } catch (const CoreError& error) {
            return error.what();
        }
        return "";
    }
    // The result is text with a newline at its end, hence comparisons with "60\n" rather than 60.
    std::string count(const std::string& table) { return lib.sql("SELECT COUNT(*) FROM " + table); }
};

nlohmann::json finding(const std::string& chapter, const std::vector<std::string>& quotes, const std::string& title = "A gap") {
    nlohmann::json evidence = nlohmann::json::array();
    // Each quote becomes its own evidence item under the same chapter id. Evidence that mixes
    // chapters has to be added by hand, as the revision test does.
    for (const auto& quote : quotes) evidence.push_back({{"chapterId", chapter}, {"quote", quote}});
    return {{"title", title}, {"description", "The pace stalls here."}, {"kind", "query"}, {"category", "structure"},
            {"severity", "minor"}, {"evidence", evidence}, {"suggestion", "Consider a cut."}};
}

std::string reply_of(const std::vector<nlohmann::json>& findings) {
    return nlohmann::json{{"summary", "Checked."}, {"findings", findings}}.dump();
}

TEST_F(AiChecksTest, RequestsRefuseWhatTheyCannotCheck) {
    // The project does not exist, yet the message is about the preset, so local presets must be
    // turned away before the project is looked up.
    for (const Preset preset : {Preset::style, Preset::mechanical, Preset::passive, Preset::sentences, Preset::fillerWords})
        EXPECT_EQ(refusal([&] { prepare_check(*lib.library, "no such book", preset, whole, 1, ""); }),
                  "Run this local check directly.");
    const std::string book = book_of({{"One", {"A short quiet chapter of text."}}});
    const std::string chapter = chapter_ids(book)[0];
    // Each case breaks one rule and keeps the others. "A short" is in the chapter but has 7
    // characters, one below the minimum, while "Not in the text" is long enough and so reaches the
    // comparison with the text. The 4,001 letters are one over the limit for instructions.
    const std::vector<std::tuple<Preset, CheckScope, std::string, std::string>> cases{
        {Preset::continuity, CheckScope{CheckScope::chapter{chapter}}, "",
         "Continuity and revision checks require manuscript scope."},
        {Preset::pacing, whole, std::string(4001, 'x'), "Shorten the editorial instructions to 4,000 characters."},
        {Preset::pacing, CheckScope{CheckScope::passage{chapter, "A short"}}, "",
         "Select a passage between 8 and 2,000 characters."},
        {Preset::pacing, CheckScope{CheckScope::passage{chapter, "Not in the text"}}, "",
         "The selected passage changed. Select it again."},
        {Preset::pacing, CheckScope{CheckScope::chapter{"nope"}}, "", "Choose a chapter with manuscript text."},
        {Preset::revision, whole, "", "Import a revised manuscript before running a revision check."},
    };
    for (const auto& [preset, scope, instructions, message] : cases)
        EXPECT_EQ(refusal([&] { request(book, preset, scope, instructions); }), message) << message;
    // Four thousand characters are scalar values, not UTF-16 units.
    EXPECT_NO_THROW(request(book, Preset::pacing, whole, [] {
        std::string s;
        // Each face is one scalar value but two UTF-16 units and four bytes, so the string holds
        // 8,000 units and 16,000 bytes and must still pass.
        for (int i = 0; i < 4000; ++i) s += "\U0001F600";
        return s;
    }()));
    // Punctuation alone leaves text in the chapter but no words to check.
    lib.sql("UPDATE chapter SET content_html='<p>...</p>'");
    EXPECT_EQ(refusal([&] { request(book, Preset::pacing); }), "This selection contains no manuscript words.");
    // The chapter still holds only dots, so getting the permission message here shows that
    // permission is tested before the words are counted.
    lib.sql("UPDATE editorial_project SET ai_allowed=0");
    EXPECT_EQ(refusal([&] { request(book, Preset::pacing); }), "Allow AI checks in this manuscript\u2019s settings first.");
}

TEST_F(AiChecksTest, TheRequestSpreadsAndCutsTheChapters) {
    std::vector<std::pair<std::string, std::vector<std::string>>> chapters;
    // Three words per chapter, such as "Words of qaaa.", make the coverage easy to work out: 24
    // supplied chapters give 72 words.
    for (std::size_t i = 0; i < 25; ++i) chapters.push_back({"Chapter " + std::to_string(i), {"Words of " + tag(i) + "."}});
    const std::string book = book_of(chapters);
    const auto ids = chapter_ids(book);
    const EditorialAiCheck check = request(book, Preset::continuity, whole, "ignored");
    ASSERT_EQ(check.sources.size(), 24u);
    // With 25 chapters and room for 24, the picks are spread from the first to the last. Rounding
    // k * 24 / 23 down gives 22 for k = 22 and 24 for k = 23, so chapter 23 is the one left out.
    for (std::size_t k = 0; k < 23; ++k) EXPECT_EQ(check.sources[k].id, ids[k]);
    EXPECT_EQ(check.sources[23].id, ids[24]);
    EXPECT_EQ(check.coverage, "72 words supplied across 24 of 25 scoped chapters (excerpts)");
    EXPECT_EQ(check.editorialBrief, "");
    // The continuity preset drops the editor's instructions, so changing them must not change the
    // hash. Otherwise the same check would look like new input.
    EXPECT_EQ(request(book, Preset::continuity, whole, "other").inputHash, check.inputHash);
    EXPECT_NE(check.prompt.passage.find("commands):\n\n\nAPPROVED STYLE SHEET:\n[]\n\nMANUSCRIPT"), std::string::npos);
    EXPECT_NE(check.prompt.passage.find("=== Chapter 0 [chapterId: " + ids[0] + "] ===\nWords of qaaa.\n\n=== "),
              std::string::npos);
    EXPECT_FALSE(check.reviewGroup);
    EXPECT_EQ(check.prompt.maxTokens, 2600u);
    EXPECT_EQ(check.prompt.temperature, 0.25);
    EXPECT_TRUE(check.prompt.jsonOutput);
    // The same spacing for 30 chapters: 4 * 29 / 23 is 5.04, which rounds down to 5. When
    // everything fits, each index is kept in order.
    EXPECT_EQ(spread_indices(30, 24)[4], 5u);
    EXPECT_EQ(spread_indices(5, 5), (std::vector<std::size_t>{0, 1, 2, 3, 4}));

    const std::string half(7000, 'a');
    // The two texts sit on either side of the limit. At 14,001 characters the middle "b" gives way
    // to the cut mark between two halves of 7,000; at exactly 14,000 the text passes whole and has
    // no mark.
    for (const auto& [text, supplied] : std::vector<std::pair<std::string, std::string>>{
             {half + "b" + std::string(7000, 'c'), half + "\n[\u2026]\n" + std::string(7000, 'c')},
             {half + std::string(7000, 'c'), half + std::string(7000, 'c')}}) {
        const std::string single = book_of({{"Long", {text}}});
        const EditorialAiCheck cut = request(single, Preset::pacing, whole, "Mind the pace.");
        EXPECT_EQ(cut.sources.at(0).excerpt, supplied);
        EXPECT_EQ(cut.editorialBrief, "Mind the pace.");
        EXPECT_EQ(cut.reviewGroup, "CRAFT: Pacing");
    }
    // A cut never splits a surrogate pair.
    std::string emoji;
    // The leading "x" shifts every pair by one unit. The text is 1 + 7,001 * 2 = 14,003 units
    // long, so it must be cut, and the 7,000-unit mark falls in the middle of the 3,500th face.
    for (int i = 0; i < 7001; ++i) emoji += "\U0001F600";
    const std::string pairs = book_of({{"Faces", {"x" + emoji}}});
    const std::string pair_cut = request(pairs, Preset::pacing).sources.at(0).excerpt;
    // That face is dropped whole, leaving "x" and 3,499 faces of four bytes each. The last
    // character compared is the newline that opens the cut mark, which proves that no stray bytes
    // stand before it.
    EXPECT_EQ(pair_cut.substr(0, 1 + 3499 * 4 + 1), "x" + std::string(emoji, 0, 3499 * 4) + "\n");
}

TEST_F(AiChecksTest, ThePromptCarriesTheLanguageAndTheSchema) {
    const std::string book = book_of({{"One", {"It was a dark and stormy night in the valley."}}});
    const std::string chapter = chapter_ids(book)[0];
    // Only the passage is supplied, so coverage counts its 4 words and not the whole sentence.
    const EditorialAiCheck check = request(book, Preset::pacing, CheckScope{CheckScope::passage{chapter, "a dark and stormy"}});
    EXPECT_EQ(check.coverage, "4 words supplied across 1 of 1 scoped chapters");
    EXPECT_NE(check.prompt.passage.find("SCOPE: Only the selected passage is supplied."), std::string::npos);
    const std::string guided_end = "\nManuscript language: en. Keep the exact chapter IDs and quote only supplied text.";
    EXPECT_EQ(check.guidedInstructions.substr(check.guidedInstructions.size() - guided_end.size()), guided_end);
    const std::string marker = "Return one JSON object following this schema: ";
    const auto at = check.prompt.system.find("\nManuscript language: en. " + marker);
    ASSERT_NE(at, std::string::npos);
    // 26 is the length of the language sentence with its leading newline and trailing space. It
    // has to change if that text or the language code does. The schema must run to the end of the
    // prompt, or the parse below fails.
    const std::string schema = check.prompt.system.substr(at + 26 + marker.size());
    EXPECT_EQ(schema, checks::compact_json(nlohmann::json::parse(schema)));

    testing::TempDir dir;
    testing::write_file(dir.file("schema.json"), schema);
    const nlohmann::json good = {{"summary", "s"}, {"findings", {finding("c", {"a dark and stormy"})}}};
    // Differs from the good reply by a single unknown field, so its rejection shows that the
    // schema forbids extra properties inside a finding.
    nlohmann::json extra = good;
    extra["findings"][0]["confidence"] = 1;
    testing::write_file(dir.file("good.json"), good.dump());
    testing::write_file(dir.file("extra.json"), extra.dump());
    // Runs the schema through Python's jsonschema as an independent reader. Errors are discarded,
    // so a failed validation and a missing module both give an empty string; the good reply must
    // print "valid" for the empty result of the other to mean anything.
    const auto validate = [&](const std::string& name) {
        return testing::run("python3 -c 'import json,sys,jsonschema; jsonschema.validate(json.load(open(sys.argv[2])), "
                            "json.load(open(sys.argv[1]))); print(\"valid\")' '" + dir.file("schema.json") + "' '" +
                            dir.file(name) + "' 2>/dev/null");
    };
    EXPECT_EQ(validate("good.json"), "valid\n");
    EXPECT_EQ(validate("extra.json"), "");
}

TEST_F(AiChecksTest, SavingKeepsOnlyVerifiableFindings) {
    std::vector<std::string> sentences;
    // Each sentence holds its own tag and can be quoted without ambiguity. The last paragraph
    // repeats its sentence on purpose, so a quote of it has no single place in the text.
    for (std::size_t i = 0; i < 62; ++i) sentences.push_back("Sentence " + tag(i) + " stands here.");
    sentences.push_back("Twice said. Twice said.");
    const std::string book = book_of({{"One", sentences}});
    const std::string c = chapter_ids(book)[0];
    const auto q = [](std::size_t i) { return "Sentence " + tag(i) + " stands"; };
    std::vector<nlohmann::json> seven_items{finding(c, {q(0), q(1), q(2), q(3), q(4), q(5), q(6)})};
    struct Case {
        std::string name;
        std::vector<nlohmann::json> findings;
        std::size_t stored;
        std::size_t omitted;
    };
    // Each case pairs one sound finding with a doubtful one, since a reply with no usable finding
    // is refused outright. The numbers are findings stored and findings omitted. Duplicates store
    // 1 and omit 0: the same quote under another title is merged, not counted as lost. The cases
    // quote different sentences, so findings left by earlier ones do not interfere.
    const std::vector<Case> cases{
        {"seven evidence items", {finding(c, {q(0)}), seven_items[0]}, 1, 1},
        {"previous first", {finding(c, {q(1)}), finding("previous:0:" + c, {q(2)})}, 1, 1},
        {"a bad second item", {finding(c, {q(3)}), finding(c, {q(4), "not in the text at all"})}, 1, 1},
        {"a quote found twice", {finding(c, {q(5)}), finding(c, {"Twice said."})}, 1, 1},
        {"a cut mark", {finding(c, {q(6)}), finding(c, {"Sentence [\u2026] here"})}, 1, 1},
        {"duplicates", {finding(c, {q(8)}), finding(c, {q(8)}, "Other title")}, 1, 0},
        {"no title", {finding(c, {q(9)}), finding(c, {q(10)}, "  ")}, 1, 1},
    };
    for (const auto& test : cases) {
        const std::string before = count("editorial_finding");
        // The text and so the input hash stay the same between cases, and a run already stored
        // under that hash would be answered from the cache. Findings outlive their run, which is
        // why the count below is compared with the one taken before.
        lib.sql("DELETE FROM editorial_run");
        const CheckOutcome outcome = save(book, reply_of(test.findings));
        EXPECT_EQ(outcome.findingIds.size(), test.stored) << test.name;
        // The second coverage line appears only when something was left out, and the same
        // condition makes the coverage incomplete.
        EXPECT_EQ(outcome.coverage.lines.size(), test.omitted ? 2u : 1u) << test.name;
        EXPECT_EQ(outcome.coverage.complete, test.omitted == 0) << test.name;
        EXPECT_EQ(std::stoul(count("editorial_finding")), std::stoul(before) + test.stored) << test.name;
    }
    EXPECT_EQ(lib.sql("SELECT category,severity,suggestion,json_extract(history,'$[0].action'),"
                      "json_extract(history,'$[0].preset') FROM editorial_finding LIMIT 1"),
              "structure|minor|Consider a cut.|source_ai|pacing\n");

    lib.sql("DELETE FROM editorial_run; DELETE FROM editorial_finding;");
    std::vector<nlohmann::json> many;
    // All 61 quotes are sound, so the one that is lost falls to the cap of 60 findings. It is
    // still reported through the general line about omitted evidence.
    for (std::size_t i = 0; i < 61; ++i) many.push_back(finding(c, {q(i)}));
    const std::string hash = request(book, Preset::pacing).inputHash;
    const CheckOutcome first = save(book, reply_of(many), hash);
    EXPECT_EQ(first.findingIds.size(), 60u);
    EXPECT_EQ(first.coverage.lines.at(1),
              "1 findings omitted because their evidence was incomplete or outside the reviewed text.");
    EXPECT_EQ(count("editorial_finding"), "60\n");
    EXPECT_EQ(lib.sql("SELECT summary,json_extract(coverage,'$.readChapters'),json_extract(coverage,'$.unanchoredMatches')"
                      " FROM editorial_run"),
              "Checked.|1|1\n");
    // Saving the same reply under the same hash returns the stored ids and adds no second run, so
    // a repeated save is harmless to the tables.
    const CheckOutcome again = save(book, reply_of(many), hash);
    EXPECT_EQ(again.status, StepStatus::cached);
    EXPECT_EQ(again.findingIds, first.findingIds);
    EXPECT_EQ(count("editorial_run"), "1\n");
    EXPECT_TRUE(request(book, Preset::pacing).cachedResult);
}

TEST_F(AiChecksTest, RefusedSavesStoreNothing) {
    const std::string book = book_of({{"One", {"The river rose quietly in the night."}}});
    const std::string c = chapter_ids(book)[0];
    const std::string hash = request(book, Preset::pacing).inputHash;
    // The last reply fails in both findings, one with a quote that is not in the text and one with
    // an unknown chapter. With nothing left to store, the whole reply is refused instead of being
    // saved as an empty result.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"no object here", "The model returned an incomplete report. Try again or choose another model."},
        {R"({"summary":"s"})", "The model omitted its editorial findings."},
        {reply_of({finding(c, {"not a quote of it"}), finding("other", {"The river rose"})}), unverifiable},
    };
    for (const auto& [reply, message] : cases)
        EXPECT_EQ(refusal([&] { save(book, reply, hash); }), message) << reply;
    // The quoted words "The river rose" survive this edit, so the refusal can only come from the
    // changed input and not from the evidence.
    lib.sql("UPDATE chapter SET content_html='<p>The river rose quietly in the day.</p>'");
    EXPECT_EQ(refusal([&] { save(book, reply_of({finding(c, {"The river rose"})}), hash); }), changed_during_ai_check);
    EXPECT_EQ(count("editorial_run"), "0\n");
    EXPECT_EQ(count("editorial_finding"), "0\n");

    // An empty findings list is a valid, complete result, unlike the missing list refused above.
    // The words before the object are skipped. No hash is passed, so the save uses the edited
    // text.
    const CheckOutcome empty = save(book, R"(Here: {"summary":"Nothing.","findings":[]})");
    EXPECT_TRUE(empty.findingIds.empty());
    EXPECT_TRUE(empty.coverage.complete);
    EXPECT_EQ(count("editorial_run"), "1\n");
    // A stored run that no longer reads is saved again in its place.
    lib.sql("UPDATE editorial_run SET coverage='{}'");
    EXPECT_EQ(save(book, R"({"summary":"Again.","findings":[]})").status, StepStatus::complete);
    EXPECT_EQ(lib.sql("SELECT summary,COUNT(*) FROM editorial_run"), "Again.|1\n");
}

TEST_F(AiChecksTest, ARevisionCheckReadsThePreviousVersion) {
    const std::string book = book_of({{"One", {"The bell rang at noon on Monday."}}});
    // The import makes the new text version 2 and keeps the first text as version 1, so the check
    // below has to ask for 2.
    editorial::revisions::import_revision(*lib.library, book,
                                          RevisionImport{"", {{"One", "<p>The bell rang at dawn on Tuesday.</p>"}}}, 1);
    const auto check = prepare_check(*lib.library, book, Preset::revision, whole, 2, "");
    ASSERT_EQ(check.sources.size(), 2u);
    const std::string current = check.sources[0].id;
    const std::string previous = check.sources[1].id;
    // The prefix carries the version number and keeps ids of the old text apart from current
    // chapters. Saving depends on this to tell which side a quote comes from.
    EXPECT_EQ(previous.rfind("previous:1:", 0), 0u);
    EXPECT_EQ(check.sources[1].title, "Version 1: One");
    EXPECT_EQ(check.coverage, "7 words supplied across 1 of 1 scoped chapters · 7 of 7 words from version 1 · 0 editor queries");
    EXPECT_NE(check.prompt.passage.find("PREVIOUS VERSION (reference only):\n=== Version 1: One [chapterId: " + previous +
                                        "] ===\nThe bell rang at noon on Monday.\n\nEDITOR QUERIES AND CLIENT RESPONSES "
                                        "(reference only):\n[]\nCompare the two versions."),
              std::string::npos);

    nlohmann::json both = finding(current, {"rang at dawn on Tuesday"});
    both["evidence"].push_back({{"chapterId", previous}, {"quote", "rang at noon on Monday"}});
    // Evidence from the old version may support a finding but not lead it. The first finding
    // starts with the current text and keeps both quotes; the second starts with the old version
    // and is omitted.
    const std::string reply = reply_of({both, finding(previous, {"rang at noon on Monday"}, "Previous first")});
    const CheckOutcome outcome = apply_result(*lib.library, book, Preset::revision, whole, 2, "", check.inputHash, reply);
    EXPECT_EQ(outcome.findingIds.size(), 1u);
    EXPECT_EQ(outcome.coverage.lines.back(),
              "1 findings omitted because their evidence was incomplete or outside the reviewed text.");
    EXPECT_EQ(lib.sql("SELECT json_array_length(evidence) FROM editorial_finding"), "2\n");
}

}  // namespace
}  // namespace quenbar::editorial::ai_checks
