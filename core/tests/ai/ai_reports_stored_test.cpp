// Stored report results and inputs: what a save writes, what a refused save leaves alone,
// and how the stored texts read back.

#include <gtest/gtest.h>

#include "ai/ai_reports/mod.h"
#include "ai/ai_reports/stored.h"
#include "ai/ai_reports/stored_input.h"
#include "store/settings.h"
#include "support/failure.h"
#include "support/report_book.h"

namespace quenbar::ai_reports {
namespace {

using testing::failure;

// Needs at least 2 chapters to build a request, which the fixture provides. On saving, its reply
// must hold a chapters list; the other members may be missing.
constexpr const char* opening_variety = "outline:opening-variety";
constexpr const char* changed = "The manuscript changed during generation. Run the report again.";
constexpr const char* omitted = "The model omitted required report fields. The previous result is still available.";

// Gives each test a fresh book with two chapters, and two ways to look at the stored settings: a
// dump taken from outside the library, and a single value read through it.
class StoredReportTest : public ::testing::Test {
protected:
    // The word counts match the texts, so both are sent in full and the summary line adds up to 8
    // + 5 = 13 words.
    StoredReportTest() {
        book.chapter("c1", 0, "Arrival", "The tide came in over the salt flats.", 8);
        book.chapter("c2", 1, "Ledger", "She counted the sacks twice.", 5);
    }
    // Every stored setting, one "key=value" line each, in key order.
    std::string settings() {
        // A separate sqlite3 process reads the database file, so it sees just what has been
        // committed. The fixed order lets two dumps be compared as plain text.
        return testing::sqlite3_cli(book.path(), "SELECT key || '=' || value FROM app_setting ORDER BY key");
    }
    std::optional<std::string> setting(const std::string& key) {
        auto lock = book.library->lock();
        return store::get_setting(lock.connection(), key);
    }
    std::string save_input(const std::string& report, const ManuscriptAiRequest& request, const std::string& reply) {
        return save_report_input(*book.library, book.book, report, std::nullopt, request, reply);
    }
    testing::ReportBook book;
};

// Follows one save through each key it writes, then has Python judge the stored text independently
// of the library's own JSON code.
TEST_F(StoredReportTest, SavedKeysAreCompactAndReadableByOtherTools) {
    const auto request = report_info(*book.library, book.book, opening_variety);
    // The reply has prose in front, spaces and unsorted keys, all of which must be gone from the
    // stored text.
    const std::string reply =
        "Here is the report:\n{\"varietyScore\": 7, \"chapters\": [{\"note\": \"Calm\", \"id\": \"c1\"}], "
        "\"dominantType\": \"description\"}";
    const std::string stored = save_input(opening_variety, request, reply);
    EXPECT_EQ(stored, R"({"chapters":[{"id":"c1","note":"Calm"}],"dominantType":"description","varietyScore":7})");

    // Python writes each value again and compares it with the stored text. Keys are sorted just
    // for reports, because an input record keeps its own fixed order. ensure_ascii is off since
    // the summary holds a middle dot that is stored as it is. The ai.last values are bare ids and
    // not JSON, so they are printed without parsing.
    const std::string script =
        "import json, sqlite3, sys\n"
        "db = sqlite3.connect(sys.argv[1])\n"
        "for key, value in db.execute(\"SELECT key, value FROM app_setting WHERE key LIKE 'ai.%' ORDER BY key\"):\n"
        "    if key.startswith('ai.last.'):\n"
        "        print(key, value)\n"
        "        continue\n"
        "    data = json.loads(value)\n"
        "    sort = key.startswith('ai.report.')\n"
        "    same = json.dumps(data, separators=(',', ':'), sort_keys=sort, ensure_ascii=False) == value\n"
        "    print(key, 'compact' if same else 'NOT compact', list(data))\n";
    testing::write_file(book.dir.file("check.py"), script);
    // Errors from Python are sent to the same output, so a script that fails shows its reason in
    // the comparison.
    EXPECT_EQ(testing::run("python3 '" + book.dir.file("check.py") + "' '" + book.path() + "' 2>&1"),
              "ai.input.outline:opening-variety:book-1 compact ['revision', 'summary', 'chapters']\n"
              "ai.last.outline:book-1 outline:opening-variety\n"
              "ai.report.outline:opening-variety:book-1 compact ['chapters', 'dominantType', 'varietyScore']\n");

    const std::string input = testing::sqlite3_cli(
        book.path(), "SELECT value FROM app_setting WHERE key = 'ai.input.outline:opening-variety:book-1'");
    // Chapter numbers start at 1 and excerpt_index at 0. The newline at the end comes from the
    // sqlite3 tool and is not part of the value.
    EXPECT_EQ(input, "{\"revision\":\"" + request.input.revision +
                         "\",\"summary\":\"2 of 2 chapters · about 13 of 13 manuscript words\",\"chapters\":["
                         "{\"number\":1,\"excerpt_index\":0,\"words\":8,\"total_words\":8,\"source\":\"Full text\"},"
                         "{\"number\":2,\"excerpt_index\":1,\"words\":5,\"total_words\":5,\"source\":\"Full text\"}]}\n");
    EXPECT_EQ(last_report(*book.library, book.book, "outline"), opening_variety);
    EXPECT_EQ(cached_report(*book.library, book.book, opening_variety), stored);
    EXPECT_EQ(report_input(*book.library, book.book, opening_variety), request.input);
}

// A save compares the sent request with the book as it is now. If the two differ, it must refuse
// before writing anything, and the earlier result stays readable.
TEST_F(StoredReportTest, EditBetweenRequestAndSaveChangesNothing) {
    const std::string first = R"({"chapters":[]})";
    save_input(opening_variety, report_info(*book.library, book.book, opening_variety), first);
    const auto request = report_info(*book.library, book.book, opening_variety);
    // Taken after a successful save, so there are a result, an input and a last report that a
    // faulty refusal could damage.
    const std::string before = settings();

    struct Edit {
        const char* name;
        std::function<void(ManuscriptAiRequest&)> change;
    };
    // The first edit changes the book and leaves the request alone; the others change one field of
    // the request. The revision edit picks a letter that differs from the present one, so it is a
    // change whatever the revision begins with.
    const std::vector<Edit> edits = {
        {"chapter text", [&](ManuscriptAiRequest&) {
             book.sql("UPDATE chapter SET content_html = '<p>The tide went out.</p>' WHERE id = 'c1'");
         }},
        {"system text", [](ManuscriptAiRequest& r) { r.prompt.system += " "; }},
        {"user text", [](ManuscriptAiRequest& r) { r.prompt.passage += " "; }},
        {"guided user text", [](ManuscriptAiRequest& r) { r.guidedPassage += " "; }},
        {"revision", [](ManuscriptAiRequest& r) { r.input.revision[0] = r.input.revision[0] == 'a' ? 'b' : 'a'; }},
    };
    for (const Edit& edit : edits) {
        // A fresh copy each time, so that one edit is tested without those before it.
        ManuscriptAiRequest sent = request;
        edit.change(sent);
        EXPECT_EQ(failure([&] { save_input(opening_variety, sent, R"({"chapters":[{"id":"c1"}]})"); }), changed)
            << edit.name;
        EXPECT_EQ(settings(), before) << edit.name;
        // Restores the chapter for the next round. Without this the first edit would cause all
        // later refusals, and the final save that must succeed would fail.
        book.sql("UPDATE chapter SET content_html = '<p>The tide came in over the salt flats.</p>' WHERE id = 'c1'");
    }
    // Texts the check leaves out may differ: the app shows them only.
    ManuscriptAiRequest relabelled = request;
    relabelled.coverage = "anything";
    relabelled.prompt.maxTokens = 1;
    EXPECT_NO_THROW(save_input(opening_variety, relabelled, first));
}

// Both ways of saving must refuse with the same message and leave each setting as it was.
TEST_F(StoredReportTest, RefusedRepliesKeepThePreviousResult) {
    const auto request = report_info(*book.library, book.book, opening_variety);
    save_input(opening_variety, request, R"({"chapters":[{"id":"c1"}]})");
    const std::string before = settings();
    struct Case {
        std::string report, reply, message;
    };
    // chapters given as an object is as bad as no chapters at all. The query letter has no member
    // that a save insists on, yet an empty object is still refused; its synopsis variant needs
    // synopsis to be text.
    const std::vector<Case> cases = {
        {opening_variety, "No JSON at all.", "The model returned an incomplete report. Try again or choose another model."},
        {opening_variety, R"({"chapters":{}})", omitted},
        {opening_variety, R"({"varietyScore":3})", omitted},
        {"publishing:query-letter", "{}", omitted},
        {"publishing:query-letter#synopsis", R"({"synopsis":3})", omitted},
        {"outline:nothing", R"({"chapters":[]})", "This writing report is unavailable."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure([&] { save_report_result(*book.library, book.book, c.report, c.reply); }), c.message)
            << c.report << " " << c.reply;
        // report_info would itself refuse the unknown report, so that case borrows a request from
        // a known one to reach the check inside the save.
        const auto sent = c.report == "outline:nothing" ? request : report_info(*book.library, book.book, c.report);
        EXPECT_EQ(failure([&] { save_input(c.report, sent, c.reply); }), c.message) << c.report << " " << c.reply;
        EXPECT_EQ(settings(), before);
    }
    EXPECT_EQ(failure([&] { save_report_result(*book.library, "gone", opening_variety, R"({"chapters":[]})"); }),
              "That book isn't in your library anymore.");
    EXPECT_EQ(settings(), before);
    // A plain save that succeeds removes the input, so finding it here shows that the refused ones
    // stopped before that step.
    EXPECT_TRUE(report_input(*book.library, book.book, opening_variety).has_value());
}

// A plain save comes without a request, so the input of the earlier run no longer describes the
// stored result and is removed. The items of chapters are not examined, which is why a list
// holding the number 1 is kept.
TEST_F(StoredReportTest, PlainSaveDropsTheInput) {
    const auto request = report_info(*book.library, book.book, opening_variety);
    save_input(opening_variety, request, R"({"chapters":[]})");
    EXPECT_EQ(save_report_result(*book.library, book.book, opening_variety, R"({"chapters":[1]})"), R"({"chapters":[1]})");
    EXPECT_EQ(report_input(*book.library, book.book, opening_variety), std::nullopt);
    EXPECT_EQ(cached_report(*book.library, book.book, opening_variety), R"({"chapters":[1]})");
    // Reports without a required member take any object with a member.
    EXPECT_EQ(save_report_result(*book.library, book.book, "publishing:query-letter", R"({"a":null})"), R"({"a":null})");
    EXPECT_EQ(save_report_result(*book.library, book.book, "publishing:query-letter#synopsis", R"({"synopsis":""})"),
              R"({"synopsis":""})");
    EXPECT_TRUE(setting("ai.report.publishing:query-letter#synopsis:book-1").has_value());
    EXPECT_EQ(last_report(*book.library, book.book, "publishing"), std::nullopt) << "a plain save names no last report";
}

// Member order, unknown members and spaces around the object do no harm. A missing or repeated
// member, a wrong type or text after the object makes the whole record unreadable, which gives an
// empty result and not an exception.
TEST_F(StoredReportTest, StoredInputReadsBackStrictly) {
    const std::string key = "ai.input.outline:opening-variety:book-1";
    // Leaves out excerpt_index, the one member that may be absent; null means the same.
    const std::string chapter = R"({"number":1,"words":2,"total_words":8,"source":"Opening"})";
    struct Case {
        std::string stored;
        bool readable;
    };
    // Numbers must be whole and fit 32 unsigned bits: 4294967296 is 2^32, one past the largest,
    // and 1.0 is refused for its form although its value is whole.
    const std::vector<Case> cases = {
        {R"({"chapters":[)" + chapter + R"(],"summary":"old","revision":"r"})", true},
        {R"({"revision":"r","summary":"s","chapters":[{"number":1,"excerpt_index":null,"words":2,"total_words":8,"source":"Opening","extra":1}]})", true},
        {R"( {"revision":"r","summary":"s","chapters":[]}  )", true},
        {R"({"revision":"r","chapters":[]})", false},
        {R"({"revision":"r","revision":"r","summary":"s","chapters":[]})", false},
        {R"({"revision":"r","summary":"s","chapters":[{"number":-1,"words":2,"total_words":8,"source":"Opening"}]})", false},
        {R"({"revision":"r","summary":"s","chapters":[{"number":4294967296,"words":2,"total_words":8,"source":"Opening"}]})", false},
        {R"({"revision":"r","summary":"s","chapters":[{"number":1.0,"words":2,"total_words":8,"source":"Opening"}]})", false},
        {R"({"revision":"r","summary":"s","chapters":[{"number":1,"words":2,"total_words":8}]})", false},
        {R"({"revision":"r","summary":"s","chapters":[]} x)", false},
        {R"({"revision":"r","summary":"s","chapters":{}})", false},
    };
    for (const Case& c : cases) {
        // Writes the row directly, since a save would never produce most of these texts.
        book.sql("INSERT OR REPLACE INTO app_setting (key, value) VALUES (?1, ?2)", {key, c.stored});
        const auto input = report_input(*book.library, book.book, opening_variety);
        EXPECT_EQ(input.has_value(), c.readable) << c.stored;
        if (!input) continue;
        EXPECT_EQ(input->revision, "r");
        // One readable case has no chapters, so the first entry may be read just inside this test.
        // The chapter used 2 of its 8 words, which is why the rebuilt summary adds the note on
        // partial input.
        if (!input->chapters.empty()) {
            EXPECT_EQ(input->chapters[0].excerptIndex, std::nullopt);
            // The stored line is never shown: it is made again from the chapters.
            EXPECT_EQ(input->summary, "1 of 1 chapters · about 2 of 8 manuscript words · Partial input");
        }
    }
}

// A stored id counts only if it is still a known report of the family asked for. Otherwise the
// answer is none, so an old or misplaced id cannot send the caller to a report that does not open.
TEST_F(StoredReportTest, LastReportMustStillBeInItsFamily) {
    struct Case {
        std::string stored, family;
        std::optional<std::string> expected;
    };
    // The second id belongs to no report, while the third is a real one that sits in another
    // family.
    const std::vector<Case> cases = {
        {opening_variety, "outline", opening_variety},
        {"outline:retired-report", "outline", std::nullopt},
        {"publishing:cover-copy", "outline", std::nullopt},
        {"publishing:query-letter#synopsis", "publishing", "publishing:query-letter#synopsis"},
    };
    for (const Case& c : cases) {
        book.sql("INSERT OR REPLACE INTO app_setting (key, value) VALUES (?1, ?2)", {"ai.last." + c.family + ":book-1", c.stored});
        EXPECT_EQ(last_report(*book.library, book.book, c.family), c.expected) << c.stored;
    }
    EXPECT_EQ(last_report(*book.library, book.book, "characters"), std::nullopt);
    // Asking for a result by an unknown id is refused, unlike the quiet answer of last_report. A
    // known report that was never saved gives none, as the last check shows.
    EXPECT_EQ(failure([&] { cached_report(*book.library, book.book, "outline:retired-report"); }),
              "This writing report is unavailable.");
    EXPECT_EQ(failure([&] { report_input(*book.library, book.book, "outline:retired-report"); }),
              "This writing report is unavailable.");
    EXPECT_EQ(cached_report(*book.library, book.book, "publishing:cover-copy"), std::nullopt);
}

// The quotes in a finding are looked up in the manuscript before the save. Findings that cannot be
// matched are dropped and counted; if none is left, the save is refused.
TEST_F(StoredReportTest, ContinuityFindingsMustBeFoundInTheManuscript) {
    const std::string report = "analysis:ai-continuity";
    const auto finding = [](const std::string& quote, const std::string& other) {
        return R"({"kind":"contradiction","title":"Sacks","description":"d","severity":"high","suggestion":"s",)"
               R"("chapter":"Arrival","quote":")" + quote + R"(","conflictsWithChapter":"Ledger","conflictsWithQuote":")" +
               other + R"("})";
    };
    // Neither quote occurs in the book, so no finding remains and nothing may be stored.
    const std::string unmatched = R"({"issues":[)" + finding("not in the book", "nor this") + "]}";
    EXPECT_EQ(failure([&] { save_report_result(*book.library, book.book, report, unmatched); }),
              "The continuity findings could not be matched to your manuscript. Run the scan again or change providers.");
    EXPECT_EQ(cached_report(*book.library, book.book, report), std::nullopt);

    // The first finding quotes part of each chapter's text and is kept. The second matches
    // nothing, so one issue remains and the unverified count is 1.
    const std::string reply = R"({"issues":[)" + finding("salt flats", "counted the sacks") + "," +
                              finding("missing", "quote") + "]}";
    const auto stored = safe_json::Value::parse(save_report_result(*book.library, book.book, report, reply));
    // Ends the test if the count is wrong, because the next line reads the first issue.
    ASSERT_EQ(stored["issues"].size(), 1u);
    // The stored finding gains a combined member made from the other chapter's title and its
    // quote.
    EXPECT_EQ(stored["issues"][0]["conflictsWith"], "Ledger — counted the sacks");
    EXPECT_EQ(stored["unverifiedSourceCount"], 1);
}

TEST(AiReportStoredInput, WritesTheRecordOrder) {
    // The quote in the revision tests escaping. An absent excerpt index is written as null and
    // must stay distinct from index 0. Reading this text back directly keeps the summary "s",
    // whereas report_input makes the line again from the chapters.
    const ReportInput input{"r\"ev", "s", {{3, std::nullopt, 1, 2, "Closing"}, {4, 0, 5, 6, "Full text"}}};
    const std::string text = report_input_json(input);
    EXPECT_EQ(text, R"({"revision":"r\"ev","summary":"s","chapters":[)"
                    R"({"number":3,"excerpt_index":null,"words":1,"total_words":2,"source":"Closing"},)"
                    R"({"number":4,"excerpt_index":0,"words":5,"total_words":6,"source":"Full text"}]})");
    EXPECT_EQ(read_report_input(text), input);
}

}  // namespace
}  // namespace quenbar::ai_reports
