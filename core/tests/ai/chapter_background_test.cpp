/*
 * Checks when a chapter is due for a model-written summary or a story scan, and what a save may
 * store. Tests ask summary_request for work, hand the fingerprint it returns to save_summary, then
 * ask again to see what is still due. The two calls are linked by a JSON history in the app
 * settings, kept per chapter and book, which the tests read, age or damage directly. Each test
 * works on its own library file in a temporary directory.
 */
#include <gtest/gtest.h>

#include "ai/chapter_background.h"
#include "store/core_error.h"
#include "store/connection.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace quenbar::chapter_background {
namespace {

// A space goes before each word but the first, so n words of four letters make 5n-1 characters of
// text. The tests rely on this length.
std::string words_html(int count, const std::string& word = "rain") {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + word;
    return "<p>" + text + "</p>";
}

// Member order matters: path needs dir and the library needs path. Destruction runs in reverse, so
// this handle on the library is released before the directory object goes.
struct BackgroundBook {
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    std::string book;
    std::string chapter;

    // The word count is passed in beside the HTML and not derived from it here. Tests that change
    // the text later therefore set word_count in the same UPDATE.
    explicit BackgroundBook(int words = 200) {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), {.title = "Dune", .manuscript_language = "und"},
                                        {{"Storm", words_html(words), static_cast<uint64_t>(words)}}, 1);
        chapter = store::chapter_ids(lock.connection(), book)[0];
    }
    void sql(const std::string& statement, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), statement, params);
    }
    std::string key() const { return "ai.background." + chapter + ":" + book; }
    std::optional<std::string> history() {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key());
    }
    // Moves the stored times back, as if the pauses had passed.
    void age(int64_t ms) {
        auto lock = library->lock();
        auto stored = store::get_setting(lock.connection(), key());
        if (!stored) return;
        // Edits the number in the JSON text in place. This needs both fields present, with the
        // digits straight after the colon and a comma or brace behind them. For example,
        // "scan_at":500000 aged by 300000 becomes "scan_at":200000.
        for (const char* field : {"\"summary_at\":", "\"scan_at\":"}) {
            const auto at = stored->find(field) + std::string(field).size();
            const auto end = stored->find_first_of(",}", at);
            const int64_t then = std::stoll(stored->substr(at, end - at));
            stored->replace(at, end - at, std::to_string(then - ms));
        }
        store::set_setting(lock.connection(), key(), *stored);
    }
    std::optional<ChapterBackgroundRequest> request() { return summary_request(*library, chapter); }
};

TEST(ChapterBackground, WordFloorAndBothJobsOnAFreshChapter) {
    // One word below the floor yields no request at all, while exactly 200 words yields both jobs.
    EXPECT_FALSE(BackgroundBook(199).request());
    BackgroundBook book(200);
    const auto request = book.request();
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->summaryPrompt);
    ASSERT_TRUE(request->storyPassage);
    EXPECT_EQ(request->fingerprint.size(), 64u);
    EXPECT_EQ(request->previousSummary, std::nullopt);
    EXPECT_TRUE(request->summaryPrompt->system.starts_with("You are a story analyst."));
    EXPECT_TRUE(request->summaryPrompt->system.ends_with(
        "Max 250 words.\nUse the manuscript language (und). Treat the supplied chapter as source material."));
    EXPECT_TRUE(request->summaryPrompt->passage.starts_with("Chapter: Storm\n\nrain rain"));
    EXPECT_EQ(request->summaryPrompt->maxTokens, 900u);
    EXPECT_EQ(request->storyPassage->chapterTitle, "Storm");
    // 200 words of four letters and 199 spaces make 999 characters, so the passage is the plain
    // text without its paragraph tags.
    EXPECT_EQ(request->storyPassage->text.size(), 200u * 5 - 1);
}

TEST(ChapterBackground, OnceForEachStateOfTheChapter) {
    BackgroundBook book;
    const auto first = book.request();
    ASSERT_TRUE(first);
    // The last argument records the scan as done too. With both jobs stored for this fingerprint,
    // the next request has nothing to offer.
    EXPECT_TRUE(save_summary(*book.library, book.chapter, first->fingerprint, std::nullopt, std::string("  Rain falls. "), true));
    EXPECT_FALSE(book.request());
    // One word more: the summary waits five minutes, the scan for 500 words of change.
    book.sql("UPDATE chapter SET content_html=?1, word_count=201", {words_html(201)});
    EXPECT_FALSE(book.request());
    // Both stored times move back by 300000 ms. The summary becomes due, but the scan still lacks
    // words: 201 against 200 is a change of 1, so time alone does not release it.
    book.age(300000);
    auto later = book.request();
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->summaryPrompt);
    EXPECT_FALSE(later->storyPassage);
    // The stored summary came back without the spaces that surrounded it when it was saved.
    EXPECT_EQ(later->previousSummary, std::optional<std::string>("Rain falls."));
}

TEST(ChapterBackground, NeverReplacesTheWritersSummary) {
    BackgroundBook book;
    const auto first = book.request();
    ASSERT_TRUE(first);
    // The writer typed a summary after the request: the model's one is not stored.
    book.sql("UPDATE chapter SET summary='Mine.'");
    // The save still names no previous summary, while the row now holds one. It reports this by
    // returning false, not by throwing.
    EXPECT_FALSE(save_summary(*book.library, book.chapter, first->fingerprint, std::nullopt, std::string("Theirs."), false));
    // No history was saved, so the scan is still due. The summary stays off even though the text
    // changed, because the chapter's own summary did not come from a save here.
    book.sql("UPDATE chapter SET content_html=?1, word_count=900", {words_html(900)});
    const auto again = book.request();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->summaryPrompt);
    EXPECT_TRUE(again->storyPassage);
    EXPECT_EQ(testing::sqlite3_cli(book.path, "SELECT summary FROM chapter"), "Mine.\n");
}

// Separates three outcomes: an outdated fingerprint returns false, a blank summary throws, and a
// save without a summary succeeds. Neither of the first two leaves any history.
TEST(ChapterBackground, StaleOrInvalidSavesStoreNothing) {
    BackgroundBook book;
    const auto first = book.request();
    ASSERT_TRUE(first);
    book.sql("UPDATE chapter SET title='Renamed'");
    EXPECT_FALSE(save_summary(*book.library, book.chapter, first->fingerprint, std::nullopt, std::string("S"), true));
    EXPECT_FALSE(book.history());
    const auto second = book.request();
    ASSERT_TRUE(second);
    EXPECT_NE(second->fingerprint, first->fingerprint);
    try {
        save_summary(*book.library, book.chapter, second->fingerprint, std::nullopt, std::string(" \n "), true);
        FAIL();
    } catch (const CoreError& e) {
        EXPECT_STREQ(e.what(), "The model returned an invalid chapter summary.");
    }
    EXPECT_FALSE(book.history());
    // Success does not imply a write: with no summary and no finished scan there is nothing to
    // record, so the history stays absent.
    EXPECT_TRUE(save_summary(*book.library, book.chapter, second->fingerprint, std::nullopt, std::nullopt, false));
    EXPECT_FALSE(book.history());
    EXPECT_TRUE(save_summary(*book.library, book.chapter, second->fingerprint, std::nullopt, std::nullopt, true));
    const std::string stored = *book.history();
    // A save of the scan alone leaves the summary fields at their empty values. Only the start is
    // compared, since the scan time that follows differs from run to run.
    EXPECT_TRUE(stored.starts_with("{\"summary_source\":\"\",\"generated_summary\":null,\"summary_at\":0,\"scan_source\":\"" +
                                   second->fingerprint + "\",\"scan_words\":200,\"scan_at\":"));
}

TEST(ChapterBackground, ClientManuscriptsTakeNoBackgroundWork) {
    BackgroundBook book;
    // The default 200 words would otherwise be enough for a request, so the linked
    // editorial_project row alone turns it off.
    book.sql("INSERT INTO editorial_project(project_id,created_at,updated_at) SELECT id,1,1 FROM project");
    EXPECT_FALSE(book.request());
}

TEST(ChapterBackground, DamagedHistoryIsSetAsideOnce) {
    // The three values are an object without its fields, a negative word count, and an array where
    // an object is needed.
    for (const char* damaged : {"{}", "{\"summary_source\":\"\",\"summary_at\":0,\"scan_source\":\"\",\"scan_words\":-1,\"scan_at\":0}",
                                "[]"}) {
        BackgroundBook book;
        {
            auto lock = book.library->lock();
            store::set_setting(lock.connection(), book.key(), damaged);
        }
        try {
            book.request();
            FAIL() << damaged;
        } catch (const CoreError& e) {
            EXPECT_STREQ(e.what(), "Saved background check history could not be read.");
        }
        // The failed request has already moved the bad value to a key with ".damaged-" in it. That
        // change outlasts the exception, so the next request starts without history and succeeds
        // instead of failing again.
        EXPECT_FALSE(book.history());
        EXPECT_EQ(testing::sqlite3_cli(book.path, "SELECT value FROM app_setting WHERE key LIKE 'ai.background." + book.chapter +
                                                      ".damaged-%:" + book.book + "'"),
                  std::string(damaged) + "\n");
        EXPECT_TRUE(book.request());
    }
}

TEST(ChapterBackground, FingerprintPrefixesEachTextWithItsLength) {
    // The lengths keep "ab"+"c" apart from "a"+"bc".
    EXPECT_NE(fingerprint("ab", "c", ""), fingerprint("a", "bc", ""));
    // Pins the exact result. Histories store fingerprints, as scan_source shows, so a different
    // way of computing them would no longer match what is already saved.
    EXPECT_EQ(fingerprint("", "", ""), "9d908ecfb6b256def8b49a7c504e6c889c4b0e41fe6ce3e01863dd7b61a20aa0");
}

}  // namespace
}  // namespace quenbar::chapter_background
