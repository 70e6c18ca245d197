// The full-manuscript scan: preparation and passages, passage replies, the comparison
// stage, and storing the result with the passage replies.

#include <gtest/gtest.h>

#include "ai/ai_reports/full.h"
#include "ai/ai_reports/full_steps.h"
#include "ai/ai_reports/language.h"
#include "store/core_error.h"
#include "shared/safe_json.h"
#include "store/queries.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace quenbar::ai_reports::full {
namespace {

using Json = safe_json::Value;

// Stands in for language detection. A test sets answer to choose the result, with no value meaning
// that nothing was detected, and reads seen to learn which sample the scan passed. Each call
// overwrites seen; it is mutable because detect is const.
class FakeDetector : public language::Detector {
public:
    std::optional<language::Detection> answer;
    mutable std::string seen;
    std::optional<language::Detection> detect(std::string_view text) const override {
        seen = std::string(text);
        return answer;
    }
};

// Runs any callable and turns a CoreError into its message. An empty string means the call went
// through; other exception types are not caught.
template <class F>
std::string refusal(F&& call) {
    try {
        call();
    } catch (const CoreError& e) {
        return e.what();
    }
    return "";
}

// Writes a passage reply in the object form, with the values exactly as given. Tests can therefore
// pass stray spaces and mixed case to see what the scan normalises.
std::string facts(std::initializer_list<std::tuple<const char*, const char*, const char*>> list) {
    Json array = Json::array();
    for (const auto& [subject, aspect, quote] : list) array.push_back({{"subject", subject}, {"aspect", aspect}, {"quote", quote}});
    return safe_json::write(Json{{"facts", array}});
}

// Each test starts from a three-chapter book in which the first and third chapters disagree about
// eye colour and the second is neutral. A scan goes from prepare through alternating next_step and
// accept_reply calls until next_step returns nothing; only then can save_scan_state store it.
class AiReportsFullScan : public ::testing::Test {
protected:
    testing::TempDir folder;
    // Members initialise in this order, so the path is ready when the library opens it.
    std::string path = folder.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    FakeDetector detector;
    std::string book;
    std::vector<std::string> chapter_ids;

    void SetUp() override { book = make_book({"Mara has grey eyes. She lives in Rome.", "The road was long.",
                                              "Mara has blue eyes. The storm broke."}); }

    // Creates a further book in the same library without changing the book member, but chapter_ids
    // is overwritten and refers to the newest book. There are six titles, so texts may hold at
    // most six items.
    std::string make_book(const std::vector<std::string>& texts, const std::string& language = "en") {
        std::vector<store::NewChapter> chapters;
        const char* titles[] = {"Arrival", "Road", "Storm Night", "Four", "Five", "Six"};
        // Each text becomes one paragraph and is not escaped, so markup in it would count as
        // markup. The fixed 4 does not follow the text.
        for (std::size_t i = 0; i < texts.size(); ++i) chapters.push_back({titles[i], "<p>" + texts[i] + "</p>", 4});
        auto lock = library->lock();
        std::string id = store::create_project_tx(
            lock.connection(), store::NewProject{.title = "B", .manuscript_language = language}, chapters, 1);
        // Sorting by position makes chapter_ids[n] belong to texts[n], which the tests rely on
        // when they edit a chapter.
        chapter_ids = store::collect_rows(lock.connection(), "SELECT id FROM chapter WHERE project_id=?1 ORDER BY position",
                                          {id}, store::text_column);
        return id;
    }
    void sql(const std::string& statement, const std::vector<store::Param>& params) {
        auto lock = library->lock();
        store::execute(lock.connection(), statement, params);
    }
    std::optional<std::string> setting(const std::string& key) {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key);
    }
    // An empty id stands for the fixture's own book, because a default argument cannot read a
    // non-static member.
    std::shared_ptr<FullAiReport> prepare(const std::string& report = continuity_id, const std::string& context = "ctx",
                                          bool wide = false, const std::string& id = "") {
        return prepare_scan(*library, id.empty() ? book : id, report, context, wide, detector);
    }
    std::vector<std::string> digests(const std::shared_ptr<FullAiReport>& scan) {
        std::vector<std::string> out;
        for (const auto& passage : scan->passages) out.push_back(passage.digest);
        return out;
    }
    // Answers every passage of the three-chapter book, then the one comparison.
    void run_continuity(FullAiReport& scan, int* passages_sent = nullptr) {
        // The comparison prompt is told apart by its "Book details" opening; the other prompts are
        // passages. The two eye colour replies differ in case and spacing of subject and aspect,
        // so the comparison is reached only if the scan treats " mara " and "Mara" as one subject.
        while (auto step = next_step(scan)) {
            const std::string& user = step->prompt.passage;
            std::string reply;
            if (user.rfind("Book details", 0) == 0) {
                reply = R"({"issues":[{"first":1,"second":2,"title":"Eye colour","description":"Grey, then blue.","suggestion":"Pick one."}]})";
            } else {
                // Counts only passages that were asked for. One answered from saved replies never
                // appears as a step, which is how the tests see that it was reused.
                if (passages_sent) ++*passages_sent;
                if (user.find("grey eyes") != std::string::npos) reply = facts({{"Mara", "Appearance", "Mara has grey eyes."}});
                else if (user.find("blue eyes") != std::string::npos) reply = facts({{" mara ", "appearance", "Mara has blue eyes."}});
                else reply = R"({"facts":[]})";
            }
            accept_reply(scan, reply);
        }
    }
};

TEST_F(AiReportsFullScan, PreparationRefusals) {
    // The book does not exist either, yet the message is about the report, so the report id is
    // checked before the book is read.
    EXPECT_EQ(refusal([&] { prepare("outline:worldbuilding", "x", false, "no-such-book"); }),
              "This report does not offer a full manuscript scan.");
    EXPECT_EQ(refusal([&] { prepare(continuity_id, "x", false, make_book({})); }),
              "Add manuscript text before running a full scan.");
    // Chapters that hold only blank text are refused in the same way as a book with no chapters.
    EXPECT_EQ(refusal([&] { prepare(dev_editor_id, "x", false, make_book({"  ", ""})); }),
              "Add manuscript text before running a full scan.");
}

TEST_F(AiReportsFullScan, PassagesInputAndDigests) {
    // The blank middle chapter yields no passage but keeps its place in the input. The second
    // passage is therefore labelled "Chapter 3", and its number is 1 because passages are numbered
    // within their chapter.
    const std::string id = make_book({"One two three.", "   ", "Four five."});
    const auto scan = prepare(continuity_id, "ctx", false, id);
    ASSERT_EQ(scan->passages.size(), 2u);
    EXPECT_EQ(scan->passages[1].label, "Chapter 3");
    EXPECT_EQ(scan->passages[1].number, 1u);
    ASSERT_EQ(scan->input.chapters.size(), 3u);
    EXPECT_EQ(scan->input.chapters[0].words, 3u);
    EXPECT_EQ(scan->input.chapters[0].source, "Full text");
    EXPECT_EQ(scan->input.chapters[1].source, "Empty");
    EXPECT_EQ(scan->input.chapters[1].totalWords, 0u);
    EXPECT_EQ(scan->passages[0].digest.size(), 43u);

    // A digest decides whether a saved reply can be reused. It depends on the report, the context
    // and the passage text, while the wide setting leaves it alone as long as the passages are cut
    // the same way.
    EXPECT_EQ(digests(prepare(continuity_id, "ctx", true, id)), digests(scan));
    for (const auto& other : {prepare(continuity_id, "other", false, id), prepare(dev_editor_id, "ctx", false, id)}) {
        EXPECT_NE(other->passages[0].digest, scan->passages[0].digest);
        EXPECT_NE(other->passages[1].digest, scan->passages[1].digest);
    }
    // Editing one chapter changes only its own digest, so the replies for the other chapters stay
    // usable.
    sql("UPDATE chapter SET content_html='<p>Four six.</p>' WHERE id=?1", {chapter_ids[2]});
    const auto edited = prepare(continuity_id, "ctx", false, id);
    EXPECT_EQ(edited->passages[0].digest, scan->passages[0].digest);
    EXPECT_NE(edited->passages[1].digest, scan->passages[1].digest);

    // A long chapter is cut at the passage limit, wider with a wide context.
    std::string sentence = "The lamp on the desk burned low while the rain kept on. ";
    // The sentence is 56 bytes, so the loop stops after 215 of them at 12040 bytes. That takes
    // three passages at the normal limit and two at the wide one.
    std::string long_text;
    while (long_text.size() < 12000) long_text += sentence;
    const std::string long_book = make_book({long_text});
    EXPECT_EQ(prepare(continuity_id, "ctx", false, long_book)->passages.size(), 3u);
    EXPECT_EQ(prepare(continuity_id, "ctx", true, long_book)->passages.size(), 2u);
}

TEST_F(AiReportsFullScan, ScanLanguage) {
    struct Case {
        std::string stored;
        std::optional<language::Detection> detected;
        std::string language;
    };
    // Detection matters only when the book has no definite language; "UnD" shows that case is
    // ignored. Spanish is taken at 0.95 but not at 0.85, French is not taken even at 0.99, and a
    // stored "en" wins over a confident detection.
    const Case cases[] = {
        {"UnD", language::Detection{"es", 0.95}, "es"}, {"", language::Detection{"es", 0.95}, "es"},
        {"und", language::Detection{"es", 0.85}, "und"}, {"und", language::Detection{"fr", 0.99}, "und"},
        {"und", std::nullopt, "und"},                    {"en", language::Detection{"es", 0.99}, "en"},
    };
    for (const Case& c : cases) {
        detector.answer = c.detected;
        const std::string id = make_book({"Hola amigo.", "Que tal.", "Muy bien.", "Adios."}, c.stored);
        EXPECT_EQ(prepare(continuity_id, "ctx", false, id)->language, c.language) << c.stored;
    }
    // Three blocks spread over the book, each followed by a space.
    detector.answer.reset();
    prepare(continuity_id, "ctx", false, make_book({"Hola amigo.", "Que tal.", "Muy bien.", "Adios."}, "und"));
    // The four chapters give four blocks, and the third is the one left out of the sample.
    EXPECT_EQ(detector.seen, "Hola amigo. Que tal. Adios. ");
}

TEST_F(AiReportsFullScan, PassageReplies) {
    struct Case {
        std::string reply;
        std::string error;
        std::size_t facts;
    };
    // The same valid fact twenty times over. Fourteen are kept, so there is a cap per passage, and
    // repeats are not removed at this stage; that happens when facts are grouped for comparison.
    std::string twenty = R"({"facts":[)";
    for (int i = 0; i < 20; ++i) twenty += std::string(i ? "," : "") + R"({"subject":"Mara","aspect":"eyes","quote":"grey eyes"})";
    twenty += "]}";
    // An empty list is a valid answer. Text before the JSON is tolerated, and a fact may be an
    // array or an object. A fact whose quote fails is dropped while another holds, as with "has",
    // but a reply whose facts all fail is refused. A missing or repeated field makes the whole
    // reply invalid.
    const Case cases[] = {
        {R"({"facts":[]})", "", 0},
        {twenty, "", 14},
        {R"(Sure! {"facts":[["Mara","EYES","Mara has grey eyes."],{"subject":"Mara","aspect":"x","quote":"has"}]})", "", 1},
        {R"({"facts":[{"subject":"Mara","aspect":"eyes","quote":"Invented."}]})",
         "The model\u2019s continuity notes could not be matched to the passage. Try another model.", 0},
        {R"({"notes":[]})", "The model returned invalid continuity notes. Run the scan again or choose another model.", 0},
        {R"({"facts":[{"subject":"Mara","quote":"Mara has grey eyes."}]})",
         "The model returned invalid continuity notes. Run the scan again or choose another model.", 0},
        {R"({"facts":[{"subject":"Mara","aspect":"a","aspect":"b","quote":"Mara has grey eyes."}]})",
         "The model returned invalid continuity notes. Run the scan again or choose another model.", 0},
        {"no json here", "The model returned an incomplete report. Try again or choose another model.", 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh scan, since an accepted reply moves it forward. next_step must
        // come first because accept_reply answers the pending request.
        const auto scan = prepare();
        ASSERT_TRUE(next_step(*scan));
        EXPECT_EQ(refusal([&] { accept_reply(*scan, c.reply); }), c.error) << c.reply;
        // A refused reply leaves the scan where it was: no facts are added and the passage is not
        // counted as read.
        EXPECT_EQ(scan->state.facts.size(), c.facts) << c.reply;
        EXPECT_EQ(scan->state.passages_read, c.error.empty() ? 1u : 0u);
    }
    const auto scan = prepare();
    // next_step has not been called yet, so there is no request for this reply to answer.
    EXPECT_EQ(refusal([&] { accept_reply(*scan, "{}"); }), "This full scan has no request awaiting a result.");
    const auto first = next_step(*scan);
    // Asking again while a request is pending returns the same prompt and does not skip a passage,
    // so a failed call can be repeated.
    EXPECT_EQ(next_step(*scan)->prompt.passage, first->prompt.passage);
    EXPECT_EQ(first->prompt.passage, "Chapter 1, passage 1\n<manuscript>\nMara has grey eyes. She lives in Rome.\n</manuscript>");
    EXPECT_EQ(first->prompt.maxTokens, 1200u);
    EXPECT_EQ(first->totalPassages, 3u);
    // All three fields are trimmed, but only the aspect is lowered; the subject keeps its capital,
    // as the saved reply below shows.
    accept_reply(*scan, facts({{" Mara ", "Eye COLOUR", " Mara has grey eyes. "}}));
    EXPECT_EQ(scan->state.facts[0].fact.aspect, "eye colour");
    // The normalised facts are saved under the passage digest, not the model's raw text, so a
    // later scan reuses what was already checked.
    EXPECT_EQ(scan->state.passage_replies.at(scan->passages[0].digest),
              R"({"facts":[{"aspect":"eye colour","quote":"Mara has grey eyes.","subject":"Mara"}]})");
}

TEST_F(AiReportsFullScan, FactChecks) {
    struct Case {
        QuotedFact fact;
        bool kept;
    };
    const std::string passage = "Mara has grey eyes.\nShe lives in Rome.";
    // "has" does occur in the passage but is too short to serve as evidence. A subject of 101
    // characters and an aspect of 61 are over their limits, and an aspect of spaces alone counts
    // as missing.
    const Case cases[] = {
        {{"Mara", "eyes", "Mara has grey eyes."}, true},
        {{"Mara", "eyes", "has"}, false},
        {{"Mara", "eyes", "Mara has blue eyes."}, false},
        // Quotes across a line feed can never be located in one paragraph.
        {{"Mara", "home", "grey eyes.\nShe lives"}, false},
        {{"", "eyes", "Mara has grey eyes."}, false},
        {{std::string(101, 'M'), "eyes", "Mara has grey eyes."}, false},
        {{"Mara", std::string(61, 'e'), "Mara has grey eyes."}, false},
        {{"Mara", "  ", "Mara has grey eyes."}, false},
    };
    // Copying the case gives check_fact a fact it may change, which the const table would not.
    for (Case c : cases) EXPECT_EQ(check_fact(c.fact, passage), c.kept) << c.fact.quote;
}

TEST_F(AiReportsFullScan, ContinuityScanSavedAndReused) {
    const auto scan = prepare();
    // Nothing has been answered yet, so there is no final report to save.
    EXPECT_EQ(refusal([&] { save_scan_state(*library, scan); }), "Finish the full scan before saving it.");
    int sent = 0;
    run_continuity(*scan, &sent);
    EXPECT_EQ(sent, 3);
    const Json result = Json::parse(*scan->state.final_report);
    ASSERT_EQ(result["issues"].size(), 1u);
    // Up to this point chapters are named by position. Saving matches the findings against the
    // manuscript again and replaces "Chapter 3" with the title "Storm Night", as checked below.
    EXPECT_EQ(result["issues"][0]["chapter"], "Chapter 1");
    EXPECT_EQ(result["issues"][0]["conflictsWithChapter"], "Chapter 3");
    EXPECT_EQ(result["summary"], "Review the findings and their source passages.");

    const SavedFullAiReport saved = save_scan_state(*library, scan);
    const Json stored = Json::parse(saved.response);
    EXPECT_EQ(stored["issues"][0]["conflictsWithChapter"], "Storm Night");
    EXPECT_EQ(stored["issues"][0]["conflictsWithQuote"], "Mara has blue eyes.");
    // A save writes the report, the id of the latest analysis report and the input it was made
    // from, each under its own key for this book.
    EXPECT_EQ(setting("ai.report.analysis:ai-continuity:" + book), saved.response);
    EXPECT_EQ(setting("ai.last.analysis:" + book), continuity_id);
    EXPECT_TRUE(setting("ai.input.analysis:ai-continuity:" + book));
    // Saving the same scan twice is harmless: the second call returns the same response.
    EXPECT_EQ(save_scan_state(*library, scan).response, saved.response);
    // All three passages have a saved reply, including chapter 2, whose reply held no facts.
    // Without that one it would be asked again on each scan.
    EXPECT_EQ(Json::parse(*setting(report_key(book, continuity_id))).size(), 3u);

    // Every passage comes from the saved replies: only the comparison is asked.
    const auto again = prepare();
    const auto step = next_step(*again);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->passagesRead, step->totalPassages);
    EXPECT_EQ(step->prompt.passage.rfind("Book details for context only: ", 0), 0u);
    EXPECT_EQ(step->prompt.maxTokens, 850u);
}

TEST_F(AiReportsFullScan, RefusedSaveKeepsPassageReplies) {
    const auto scan = prepare();
    run_continuity(*scan);
    // The edited text still contains "Mara has blue eyes.", so every quote can still be located.
    // The refusal therefore comes from the manuscript having changed, not from a lost passage.
    sql("UPDATE chapter SET content_html='<p>Mara has blue eyes. The storm broke hard.</p>' WHERE id=?1", {chapter_ids[2]});
    EXPECT_EQ(refusal([&] { save_scan_state(*library, scan); }),
              "The manuscript changed during generation. Run the report again.");
    EXPECT_FALSE(setting("ai.report.analysis:ai-continuity:" + book));
    EXPECT_FALSE(setting("ai.last.analysis:" + book));
    // The report and the latest-report marker are not written, but the passage replies are, so the
    // work already done is not lost with the refused save.
    EXPECT_EQ(Json::parse(*setting(report_key(book, continuity_id))).size(), 3u);

    // Only the edited chapter's passage is asked again.
    int sent = 0;
    // Chapters 1 and 2 keep their digests and are served from the saved replies. The comparison
    // runs again too, but sent leaves it out.
    const auto again = prepare();
    run_continuity(*again, &sent);
    EXPECT_EQ(sent, 1);
}

TEST_F(AiReportsFullScan, ComparisonReplies) {
    // Answers the passages until the pending request is the comparison, then returns with that
    // request still open, so the caller can go straight to accept_reply.
    const auto ready = [&] {
        auto scan = prepare();
        while (auto step = next_step(*scan)) {
            if (scan->state.pending_request->kind == ScanRequest::Kind::Compare) return scan;
            const std::string& user = step->prompt.passage;
            // Facts are numbered from 1 in reading order for the comparison: grey eyes is 1, Rome
            // is 2, and blue eyes from chapter 3 is 3.
            if (user.find("grey eyes") != std::string::npos) accept_reply(*scan, facts({{"Mara", "eyes", "Mara has grey eyes."}, {"Mara", "home", "She lives in Rome."}}));
            else if (user.find("blue eyes") != std::string::npos) accept_reply(*scan, facts({{"Mara", "eyes", "Mara has blue eyes."}}));
            else accept_reply(*scan, R"({"facts":[]})");
        }
        return scan;
    };
    const std::string evidence = "The model's continuity comparison did not reference its evidence.";
    struct Case {
        std::string issues;
        std::string error;
        std::size_t findings;
    };
    // The numbers are pasted in as raw text, so that "1.0" reaches the parser as a decimal and not
    // as an integer.
    const auto issue = [](const std::string& first, const std::string& second, const std::string& title = "T") {
        return R"({"first":)" + first + R"(,"second":)" + second + R"(,"title":")" + title +
               R"(","description":" d ","suggestion":"s"})";
    };
    // No issues is a valid answer. The pair 3 and 1 repeats 1 and 3, so it counts once. Refused
    // are 9 and 0, which name no fact, 1 paired with itself, a decimal number and a blank title.
    const Case cases[] = {
        {"", "", 0},
        {issue("1", "3"), "", 1},
        {issue("1", "3") + "," + issue("3", "1"), "", 1},
        {issue("1", "9"), evidence, 0},
        {issue("0", "1"), evidence, 0},
        {issue("1", "1"), evidence, 0},
        {issue("1.0", "3"), evidence, 0},
        {issue("1", "3", " "), evidence, 0},
    };
    for (const Case& c : cases) {
        const auto scan = ready();
        EXPECT_EQ(refusal([&] { accept_reply(*scan, R"({"issues":[)" + c.issues + "]}"); }), c.error) << c.issues;
        EXPECT_EQ(scan->state.issues.size(), c.findings) << c.issues;
    }
    const auto scan = ready();
    EXPECT_EQ(refusal([&] { accept_reply(*scan, R"({"summary":"none"})"); }),
              "The model returned an incomplete continuity comparison.");
    // The refused reply above left the comparison pending, so a second answer is accepted without
    // another next_step.
    accept_reply(*scan, R"({"issues":[)" + issue("1", "3") + "]}");
    const Json finding = scan->state.issues.at(0);
    // The model supplied only numbers and wording. Chapters and quotes are copied from the
    // numbered facts, and kind, severity and type are filled in by the scan. The description keeps
    // its spaces, so it is not trimmed here.
    EXPECT_EQ(safe_json::write(finding),
              R"({"chapter":"Chapter 1","conflictsWithChapter":"Chapter 3","conflictsWithQuote":"Mara has blue eyes.",)"
              R"("description":" d ","kind":"contradiction","quote":"Mara has grey eyes.","severity":"major",)"
              R"("suggestion":"s","title":"T","type":"continuity"})");
}

TEST_F(AiReportsFullScan, SingleFactSubjectsGoStraightToTheResult) {
    // "Mara  Vance" and "mara vance" become one subject once case and spacing are evened out, and
    // their shared quote leaves it a single fact. "Mara" is another subject, also with one fact.
    // No subject has two facts to compare, so the scan ends without a comparison request.
    const auto scan = prepare();
    while (auto step = next_step(*scan)) {
        const bool first = step->prompt.passage.find("grey eyes") != std::string::npos;
        const bool third = step->prompt.passage.find("blue eyes") != std::string::npos;
        // Different subjects, and the repeat of one quote counts once.
        if (first) accept_reply(*scan, facts({{"Mara  Vance", "eyes", "Mara has grey eyes."}, {"mara vance", "eyes", "Mara has grey eyes."}}));
        else if (third) accept_reply(*scan, facts({{"Mara", "eyes", "Mara has blue eyes."}}));
        else accept_reply(*scan, R"({"facts":[]})");
    }
    EXPECT_EQ(*scan->state.final_report,
              R"({"issues":[],"summary":"No contradictions with matching source passages were found."})");
}

TEST_F(AiReportsFullScan, DevelopmentalNotes) {
    const std::string id = make_book({"One.", "Two.", "Three.", "Four.", "Five."});
    const auto scan = prepare(dev_editor_id, "ctx", false, id);
    // Five notes of 470 characters come to 2350 before their chapter labels, enough to pass the
    // 2100 limit and force a combining step.
    const std::string note(470, 'n');
    for (int i = 0; i < 5; ++i) {
        const auto step = next_step(*scan);
        EXPECT_EQ(step->prompt.maxTokens, 350u);
        EXPECT_DOUBLE_EQ(step->prompt.temperature, 0.2);
        // The spaces around the note are trimmed before it is stored; the combining prompt below
        // shows it without them.
        accept_reply(*scan, safe_json::write(Json{{"note", " " + note + " "}}));
    }
    // Five single-passage notes weigh more than 2100: the first three are combined.
    const auto combine = next_step(*scan);
    EXPECT_EQ(scan->state.pending_request->kind, ScanRequest::Kind::Combine);
    // The end is exclusive, so notes 0 to 2 are combined and the last two are left as they are.
    EXPECT_EQ(scan->state.pending_request->end, 3u);
    EXPECT_EQ(combine->prompt.passage.rfind("Chapter 1: " + note + "\nChapter 2: ", 0), 0u);
    EXPECT_EQ(refusal([&] { accept_reply(*scan, R"({"note":"  "})"); }),
              "The model returned an empty editorial note. Run the scan again or choose another model.");
    accept_reply(*scan, R"({"note":"Merged."})");
    // The blank reply changed nothing and the combining request stayed open. Merging three of the
    // five notes leaves one plus two, and the merged note's label spans the chapters it covers.
    ASSERT_EQ(scan->state.notes.size(), 3u);
    EXPECT_EQ(note_line(*scan, scan->state.notes[0]), "Chapter 1\u2013Chapter 3: Merged.\n");
    // The short merged note and two of 470 characters are now below the limit, so the next request
    // is the final report and no further combining is needed.
    const auto final_step = next_step(*scan);
    EXPECT_EQ(scan->state.pending_request->kind, ScanRequest::Kind::Final);
    EXPECT_EQ(final_step->prompt.maxTokens, 1500u);
    EXPECT_EQ(final_step->prompt.passage.rfind("Book details: {", 0), 0u);
}

}  // namespace
}  // namespace quenbar::ai_reports::full
