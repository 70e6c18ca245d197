/*
 * These tests run the local checks against a real library and then read the stored rows back with
 * SQL. A run first passes its guards, then scans the text, and finally stores one run row with its
 * findings, unless an equal earlier run can be returned as cached. Most tests import a small book,
 * change its rows directly to set up a state, and compare both the returned outcome and the
 * tables. The last test works on plain strings and covers how the text around a hit is cut and
 * normalized.
 */
#include <gtest/gtest.h>

#include "store/core_error.h"
#include "editorial/checks.h"
#include "store/connection.h"
#include "support/editorial_library.h"

namespace quenbar::editorial::checks {
namespace {

const CheckScope whole{CheckScope::manuscript{}};

// GoogleTest builds a new fixture for each test, so every test starts with its own library and the
// bare table counts see nothing from the others.
struct ChecksTest : ::testing::Test {
    testing::EditorialLibrary lib;

    // Imports one chapter named "One" and sets the language straight in the table. It can be
    // called several times in a test, and each call adds another book.
    std::string book_of(const std::vector<std::string>& paragraphs, const std::string& language = "en") {
        const std::string book = lib.take_in("Client", testing::paragraphs_chapters({{"One", paragraphs}}));
        run_sql("UPDATE project SET manuscript_language=?2 WHERE id=?1", {book, language});
        return book;
    }
    // Holds the library lock for this one statement only, so a check can take it again straight
    // afterwards.
    void run_sql(const std::string& sql, const std::vector<store::Param>& params) {
        auto lock = lib.library->lock();
        store::execute(lock.connection(), sql, params);
    }
    // The query output ends each row with a newline. Taking the first 36 characters leaves just
    // the id, which is enough because these books have one chapter.
    std::string chapter_of(const std::string& book) { return lib.sql("SELECT id FROM chapter WHERE project_id='" + book + "'").substr(0, 36); }
    // Replaces the whole rule list instead of adding to it. Both words are pasted into JSON
    // unescaped, so they must not contain quotes or backslashes.
    void approve_rule(const std::string& book, const std::string& term, const std::string& preferred) {
        run_sql("UPDATE editorial_project SET rules=?2 WHERE project_id=?1",
                {book, R"([{"id":"r1","category":"Spelling","term":")" + term + R"(","preferred":")" + preferred +
                           R"(","note":"House style.","approved":true}])"});
    }
    std::string count(const std::string& table) { return lib.sql("SELECT COUNT(*) FROM " + table); }
    CheckOutcome run(const std::string& book, Preset preset, const CheckScope& scope = whole) {
        return run_check(*lib.library, book, preset, scope, 1);
    }
    // Returns the message of a refused run and an empty string when the run went through. Other
    // exception types are not caught and fail the test.
    std::string refusal(const std::string& book, Preset preset, const CheckScope& scope = whole, uint32_t revision = 1) {
        try {
            run_check(*lib.library, book, preset, scope, revision);
        } catch (const CoreError& error) {
            return error.what();
        }
        return "";
    }
};

// Builds one sentence of n words: words(2) is "word word.". Its length is 5n characters, since
// each word brings a space or the final period.
std::string words(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + std::string("word");
    return out + ".";
}

// Letters only, so every repeated pair is its own word.
std::string letters(std::size_t n) {
    // Writes n in base 26 with the lowest digit first, so 0 gives "qaaa", 1 gives "qbaa" and 26
    // gives "qaba". Three digits stay unique up to 17,575.
    std::string out = "q";
    for (int i = 0; i < 3; ++i, n /= 26) out += static_cast<char>('a' + n % 26);
    return out;
}

TEST_F(ChecksTest, StyleSheetHitsOnlyWholeWordsOfTheExactTerm) {
    // The term matches with its exact case and only as a whole word. A hyphen ends a word, so
    // "colour-blind" counts and "colours" doesn't.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"She painted the colour of the sea on the wall.", "1"},
        {"Colour was what she painted on the wall today.", "0"},
        {"She painted colours of the sea on the wall today.", "0"},
        {"He is colour-blind and paints the wall anyway.", "1"},
    };
    for (const auto& [text, findings] : cases) {
        const std::string book = book_of({text});
        approve_rule(book, "colour", "color");
        const CheckOutcome outcome = run(book, Preset::style);
        EXPECT_EQ(outcome.status, StepStatus::complete) << text;
        // Limited to this book, because the books from earlier rounds of the loop are still in the
        // same library.
        EXPECT_EQ(lib.sql("SELECT COUNT(*) FROM editorial_finding WHERE project_id='" + book + "'"), findings + "\n")
            << text;
    }
    const std::string book = book_of({"colour colour"});
    approve_rule(book, "colour", "color");
    run(book, Preset::style);
    EXPECT_EQ(lib.sql("SELECT title,category,severity,suggestion FROM editorial_finding WHERE project_id='" + book +
                      "' LIMIT 1"),
              "Style sheet: colour|style|minor|color\n");
}

TEST_F(ChecksTest, SameTextTwiceGetsTwoOccurrences) {
    // The padding gives both hits the same surroundings, so their quotes come out alike and only
    // the occurrence number, counted from 0, tells them apart.
    const std::string far(80, 'x');
    const std::string book = book_of({far + " the colour " + far + " | " + far + " the colour " + far});
    approve_rule(book, "colour", "color");
    const CheckOutcome outcome = run(book, Preset::style);
    ASSERT_EQ(outcome.findingIds.size(), 2u);
    EXPECT_EQ(lib.sql("SELECT json_extract(evidence,'$[0].occurrence') FROM editorial_finding ORDER BY 1"), "0\n1\n");
}

TEST_F(ChecksTest, LongSentencesFromFortyOneWords) {
    // Forty words are still accepted and 41 are reported, so one of the two paragraphs gives a
    // finding. Its quote is the whole sentence, 205 characters long.
    const std::string book = book_of({words(40), words(41)});
    const CheckOutcome outcome = run(book, Preset::sentences);
    EXPECT_EQ(outcome.findingIds.size(), 1u);
    EXPECT_EQ(lib.sql("SELECT length(json_extract(evidence,'$[0].quote')) FROM editorial_finding"),
              std::to_string(words(41).size()) + "\n");
    EXPECT_TRUE(outcome.coverage.complete);

    // One sentence of 451 words and 2,704 characters. The match is counted but has no quote to
    // hold it, so no finding is stored and the coverage has to admit the gap.
    std::string huge;
    for (int i = 0; i < 450; ++i) huge += "words ";
    const std::string other = book_of({huge + "end."});
    const CheckOutcome unanchored = run(other, Preset::sentences);
    EXPECT_TRUE(unanchored.findingIds.empty());
    EXPECT_FALSE(unanchored.coverage.complete);
    EXPECT_EQ(unanchored.coverage.lines.back(), "1 match could not be anchored to a quoted passage.");
}

TEST_F(ChecksTest, MechanicalRunStoresTheLimitAndCachesTheSecondRun) {
    std::vector<std::string> paragraphs;
    // Each paragraph has four words and one repeated pair, which gives the 164 words and 41 issues
    // expected below, one more than a run stores.
    for (std::size_t i = 0; i < 41; ++i) paragraphs.push_back("Then " + letters(i) + " " + letters(i) + " went.");
    const std::string book = book_of(paragraphs);
    const CheckOutcome first = run(book, Preset::mechanical);
    EXPECT_EQ(first.status, StepStatus::complete);
    EXPECT_EQ(first.findingIds.size(), 40u);
    EXPECT_FALSE(first.coverage.complete);
    EXPECT_EQ(first.coverage.lines,
              (std::vector<std::string>{"164 / 164 words read · Whole manuscript", "Partial coverage",
                                        "Showing 40 of 41 issue passages. Check smaller sections for the rest."}));
    EXPECT_EQ(count("editorial_finding"), "40\n");
    // The run row remembers that 41 were found although only 40 were stored. Without that, a
    // cached answer could not repeat the line about partial coverage.
    EXPECT_EQ(lib.sql("SELECT preset,status,summary,json_extract(coverage,'$.findingsFound'),"
                      "json_extract(coverage,'$.findingsTruncated') FROM editorial_run"),
              "mechanical|complete|40 issue passages.|41|1\n");

    // Nothing the check reads has changed, so the stored run answers: same ids, same coverage and
    // no new rows.
    const CheckOutcome second = run(book, Preset::mechanical);
    EXPECT_EQ(second.status, StepStatus::cached);
    EXPECT_EQ(second.findingIds, first.findingIds);
    EXPECT_EQ(second.coverage, first.coverage);
    EXPECT_EQ(count("editorial_run"), "1\n");
    EXPECT_EQ(count("editorial_finding"), "40\n");
}

TEST_F(ChecksTest, ADismissedFindingFoundAgainStaysDismissed) {
    // The middle paragraph keeps each hit's window away from the other hit.
    const std::string middle =
        "Alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa quebec.";
    const std::string book = book_of({"He said said it twice.", middle, "Then  left at once."});
    const CheckOutcome first = run(book, Preset::mechanical);
    ASSERT_EQ(first.findingIds.size(), 2u);
    run_sql("UPDATE editorial_finding SET status='dismissed',note='Voice.' WHERE id=?1", {first.findingIds[0]});
    // A new chapter title changes the input, so the next run is a real one and not a cached
    // answer. It has to find the same rows again, refresh the title in their evidence and leave
    // the editor's status and note alone.
    run_sql("UPDATE chapter SET title='Uno'", {});
    const CheckOutcome again = run(book, Preset::mechanical);
    EXPECT_EQ(again.status, StepStatus::complete);
    EXPECT_EQ(again.findingIds, first.findingIds);
    EXPECT_EQ(lib.sql("SELECT status,note,json_extract(evidence,'$[0].chapterTitle') FROM editorial_finding WHERE id='" +
                      first.findingIds[0] + "'"),
              "dismissed|Voice.|Uno\n");
    EXPECT_EQ(count("editorial_run"), "2\n");

    // Fixing the spaces leaves the old finding as it was.
    const std::string spaces = "SELECT evidence FROM editorial_finding WHERE id='" + first.findingIds[1] + "'";
    const std::string before = lib.sql(spaces);
    run_sql("UPDATE chapter SET content_html=replace(content_html,'Then  left','Then left')", {});
    const CheckOutcome fixed = run(book, Preset::mechanical);
    // Only the repeated word is still found. The finding for the spaces drops out of the outcome,
    // but its row is neither deleted nor updated.
    EXPECT_EQ(fixed.findingIds, std::vector<std::string>{first.findingIds[0]});
    EXPECT_EQ(lib.sql(spaces), before);
    EXPECT_EQ(count("editorial_finding"), "2\n");
}

TEST_F(ChecksTest, AChangeDuringTheScanRefusesTheWrite) {
    const std::string book = book_of({"He said said it twice."});
    // Plays the part of an edit that arrives between the scan and the write. The write must notice
    // that its input is out of date.
    set_after_scan_hook([&] { run_sql("UPDATE chapter SET content_html='<p>Other text.</p>'", {}); });
    EXPECT_EQ(refusal(book, Preset::mechanical),
              "The manuscript or style sheet changed during analysis. Refresh before running another pass.");
    // The hook is not part of the fixture but refers to it, so leaving it set would make later
    // tests call into a destroyed object.
    set_after_scan_hook(nullptr);
    EXPECT_EQ(count("editorial_run"), "0\n");
    EXPECT_EQ(count("editorial_finding"), "0\n");
}

TEST_F(ChecksTest, ScopesPreconditionsAndLanguages) {
    const std::string book = book_of({"The dog was bitten by the cat just now, really."});
    const std::string chapter = chapter_of(book);
    const auto passage = [&](const std::string& quote) { return CheckScope{CheckScope::passage{chapter, quote}}; };
    // "The dog" is 7 characters, one below the minimum, and 2,001 is one above the maximum. The
    // other quotes have a valid length, so each row reaches the guard it is meant for.
    const std::vector<std::tuple<Preset, CheckScope, std::string>> refusals{
        {Preset::passive, passage("The dog"), "Select a passage between 8 and 2,000 characters."},
        {Preset::passive, passage(std::string(2001, 'x')), "Select a passage between 8 and 2,000 characters."},
        {Preset::mechanical, passage("The dog was"), "Mechanical cleanup checks require chapter or manuscript scope."},
        {Preset::passive, CheckScope{CheckScope::passage{"  ", "The dog was"}}, "Select a manuscript chapter."},
        {Preset::passive, CheckScope{CheckScope::chapter{"  "}}, "Select a manuscript chapter."},
        {Preset::passive, CheckScope{CheckScope::chapter{"nope"}}, "Chapter not found in this manuscript."},
        {Preset::passive, passage("The cat was here"), "The selected passage changed. Select it again."},
    };
    for (const auto& [preset, scope, message] : refusals) EXPECT_EQ(refusal(book, preset, scope), message) << message;
    EXPECT_EQ(refusal(book, Preset::passive, whole, 2), "The manuscript changed. Refresh and try again.");

    // Runs of spaces and line breaks count as one space when the passage is looked up, so this
    // finds "The dog was". The coverage is incomplete because only a part was read.
    const CheckOutcome spaced = run(book, Preset::passive, passage("The   dog\nwas"));
    EXPECT_EQ(spaced.coverage.lines.at(0), "3 words read · Selected passage");
    EXPECT_EQ(spaced.coverage.lines.at(1), "One");
    EXPECT_FALSE(spaced.coverage.complete);
    const CheckOutcome chapter_run = run(book, Preset::fillerWords, CheckScope{CheckScope::chapter{chapter}});
    EXPECT_EQ(chapter_run.coverage.lines.at(0), "10 words read · Current chapter");
    // Both fillers quote the same short sentence, so they are one finding.
    EXPECT_EQ(chapter_run.findingIds.size(), 1u);

    // AI presets are skipped before the book is looked up, which is why an unknown id causes no
    // refusal.
    const CheckOutcome ai = run_check(*lib.library, "no such book", Preset::continuity, whole, 1);
    EXPECT_EQ(ai.status, StepStatus::skipped);
    EXPECT_EQ(ai.coverage.lines, std::vector<std::string>{"AI checks are unavailable in this version."});

    const std::string french = book_of({"Le chien a été mordu."}, "fr");
    EXPECT_EQ(refusal(french, Preset::passive), "Passive voice detection supports English manuscripts only.");
    EXPECT_EQ(refusal(french, Preset::fillerWords), "This tool currently supports English manuscripts only.");
    EXPECT_EQ(run(french, Preset::sentences).status, StepStatus::complete);
    EXPECT_EQ(run(book_of({"It was done by them."}, "en-GB"), Preset::passive).findingIds.size(), 1u);

    // The three refusals below show the order of the guards: revision first, then consent, then
    // missing text. The last call breaks all three rules and reports only the revision.
    const std::string empty = book_of({"Soon gone."});
    run_sql("UPDATE chapter SET content_html='<p></p>' WHERE project_id=?1", {empty});
    EXPECT_EQ(refusal(empty, Preset::sentences), "Import manuscript text first.");
    run_sql("UPDATE editorial_project SET consent_at=NULL WHERE project_id=?1", {empty});
    EXPECT_EQ(refusal(empty, Preset::sentences), "Record permission to process this manuscript before running analysis.");
    EXPECT_EQ(refusal(empty, Preset::sentences, whole, 0), "The manuscript changed. Refresh and try again.");
}

TEST_F(ChecksTest, StyleRunWithoutUsableRulesIsSkippedAndStored) {
    const std::string book = book_of({"The colour of it."});
    // A rule whose preferred form equals its term has nothing to correct, so it doesn't count as
    // usable.
    approve_rule(book, "colour", "colour");
    const CheckOutcome first = run(book, Preset::style);
    EXPECT_EQ(first.status, StepStatus::skipped);
    EXPECT_FALSE(first.coverage.complete);
    EXPECT_EQ(first.coverage.lines.back(), "Add approved spelling rules to your style sheet before running this check.");
    EXPECT_EQ(lib.sql("SELECT status FROM editorial_run"), "skipped\n");
    // A skipped run is stored and reused as well, but it comes back as skipped and not as cached.
    EXPECT_EQ(run(book, Preset::style), first);
    EXPECT_EQ(count("editorial_run"), "1\n");
}

TEST_F(ChecksTest, InputHashFollowsWhatTheCheckReads) {
    const std::string book = book_of({"Some words here."});
    // The lock ends with the lambda, so the updates between the calls can take it. No check is run
    // here, only prepared.
    const auto hash = [&](Preset preset, const CheckScope& scope) {
        auto lock = lib.library->lock();
        return prepare_run(lock.connection(), book, preset, scope, 1).input_hash;
    };
    const std::string base = hash(Preset::passive, whole);
    EXPECT_EQ(base.size(), 64u);
    // Internal notes are not part of what a check reads, so changing them must not make a stored
    // run useless.
    run_sql("UPDATE editorial_project SET internal_notes='x' WHERE project_id=?1", {book});
    EXPECT_EQ(hash(Preset::passive, whole), base);
    EXPECT_NE(hash(Preset::passive, CheckScope{CheckScope::chapter{chapter_of(book)}}), base);
    EXPECT_NE(hash(Preset::sentences, whole), base);
    // Approved rules go into the hash for every preset tried here, even passive, which is no style
    // sheet check.
    approve_rule(book, "a", "b");
    const std::string ruled = hash(Preset::passive, whole);
    EXPECT_NE(ruled, base);
    run_sql("UPDATE project SET manuscript_language='en-GB' WHERE id=?1", {book});
    EXPECT_NE(hash(Preset::passive, whole), ruled);

    const std::string rule = R"({"id":"r","category":"c","term":"t","preferred":"p","note":")";
    // The length of the list with an empty note, written with a sourceFindingId that the stored
    // JSON lacks. The limit is thus measured on the rewritten rules: 30,000 characters pass and
    // 30,001 are refused.
    const std::size_t frame = std::string(R"([{"id":"r","category":"c","term":"t","preferred":"p","note":"","approved":true,"sourceFindingId":null}])").size();
    for (const auto& [extra, refused] : std::vector<std::pair<std::size_t, bool>>{{0, false}, {1, true}}) {
        run_sql("UPDATE editorial_project SET rules=?2 WHERE project_id=?1",
                {book, "[" + rule + std::string(30000 - frame + extra, 'n') + R"(","approved":true}])"});
        // Position 0 means the message starts with this text. An accepted run gives an empty
        // message, where find returns npos.
        EXPECT_EQ(refusal(book, Preset::passive).find("Shorten the approved style sheet") == 0, refused);
    }
}

TEST_F(ChecksTest, AStoredRunThatNoLongerReadsIsRunAgain) {
    const std::string book = book_of({"He said said it twice."});
    // Each round first shows that the damage from the round before forced a full run, then breaks
    // the stored row in another way: coverage with missing fields, text that isn't JSON and a run
    // left unfinished.
    for (const char* damage : {"UPDATE editorial_run SET coverage='{\"findingIds\":[]}'",
                               "UPDATE editorial_run SET coverage='not json'", "UPDATE editorial_run SET status='running'"}) {
        EXPECT_EQ(run(book, Preset::mechanical).status, StepStatus::complete) << damage;
        lib.sql(damage);
    }
    EXPECT_EQ(run(book, Preset::mechanical).status, StepStatus::complete);
    // The repeated runs replaced the damaged row, so there is still only one.
    EXPECT_EQ(lib.sql("SELECT status,COUNT(*) FROM editorial_run"), "complete|1\n");
    EXPECT_EQ(run(book, Preset::mechanical).status, StepStatus::cached);
}

TEST(CheckWindow, StopsAtTheLimitsAndSnapsToSpace) {
    // The match sits at bytes 10 to 15. Three characters each way give "bb MATCH cc". Snapping
    // widens both ends to whole words, and limits beyond the text stop at its ends.
    const std::string text = "aaaa bbbb MATCH cccc dddd";
    const std::size_t start = text.find("MATCH");
    const auto [a, b] = context_window(text, start, start + 5, 3, 3, false);
    EXPECT_EQ(text.substr(a, b - a), "bb MATCH cc");
    const auto [c, d] = context_window(text, start, start + 5, 3, 3, true);
    EXPECT_EQ(text.substr(c, d - c), "bbbb MATCH cccc");
    const auto [e, f] = context_window(text, start, start + 5, 100, 100, true);
    EXPECT_EQ(text.substr(e, f - e), text);
    // Each emoji takes four bytes, so the "x" is at byte 8. Three bytes back would reach only the
    // second emoji, but the window starts at 0: the limit is not counted in bytes, and the cut
    // doesn't split a character.
    const std::string emoji = "\U0001F600\U0001F600x";
    const auto [g, h] = context_window(emoji, 8, 9, 3, 0, false);
    EXPECT_EQ(g, 0u);
    EXPECT_EQ(h, 9u);
    // Trims, turns runs of white space into one space and composes "e" plus accent into a single
    // "é", so equal-looking passages compare equal.
    EXPECT_EQ(normalize_passage(" e\u0301  x\n"), "\u00E9 x");
}

}  // namespace
}  // namespace quenbar::editorial::checks
