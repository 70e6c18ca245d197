/*
 * Checks the prompts built for rewriting a passage, suggesting chapter titles and chatting about a
 * book, along with the stored conversation behind the chat. A helper turns a thrown CoreError into
 * its message, so accepted and refused input can both be compared as text. Tests that need storage
 * build a fixture around a library file with one project and hand its library and ids to the
 * functions under test. Saved chat turns feed later prompts, so the order of saves within a test
 * decides what those prompts contain.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "store/core_error.h"
#include "store/connection.h"
#include "store/library.h"
#include "store/queries.h"
#include "store/settings.h"
#include "support/temp_dir.h"
#include "ai/writer_actions.h"
#include "ai/writing_catalogs.h"

namespace quenbar::writer_actions {
namespace {

// An empty result means the call was accepted, which lets a table list "" for valid input. Only
// CoreError is caught; another exception type leaves the helper and fails the test.
std::string refusal(const std::function<void()>& call) {
    try {
        call();
        return "";
    } catch (const CoreError& e) {
        return e.what();
    }
}

TEST(RewriteRequest, ChecksInOrderAndFillsTheTemplate) {
    const std::string p8000(8000, 'a');
    const std::string too_long(8001, 'a');
    // The accented letter takes two bytes in UTF-8, so this string is 1501 bytes but 1500 scalar
    // values. A limit counted in bytes would refuse it.
    const std::string wish1500 = std::string(1499, 'w') + "\u00e9";
    struct Case {
        const char* name;
        std::string passage, action, instruction, refusal;
    };
    // The first row breaks two rules at once, an unknown action and an empty passage, and expects
    // the action's message, which fixes the order of the checks. The 3000-character instruction
    // passes because only the custom action reads that field.
    const Case cases[] = {
        {"unknown action before empty passage", "", "poetic", "", "Choose a rewrite action."},
        {"blank passage", " \n\t", "shorter", "", "Enter between one and 8000 characters."},
        {"8000 characters", p8000, "vivid", "", ""},
        {"8001 characters", too_long, "vivid", "", "Enter between one and 8000 characters."},
        {"instruction not read", "x", "vivid", std::string(3000, 'i'), ""},
        {"blank custom instruction", "x", "custom", "  ", "Enter between one and 1500 characters."},
        {"1500 scalar values", "x", "custom", wish1500, ""},
        {"1501", "x", "custom", wish1500 + "w", "Enter between one and 1500 characters."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { rewrite_request(c.passage, c.action, c.instruction, "und"); }), c.refusal) << c.name;

    const auto vivid = rewrite_request("  The rain fell.  ", "vivid", "ignored", "und");
    // The system text equals the catalog entry exactly, so the language "und" adds nothing to it.
    // The empty language below must behave the same way.
    EXPECT_EQ(vivid.system, writing_catalogs::text(writing_catalogs::writer_actions()["rewrite"], "vivid"));
    EXPECT_EQ(vivid.passage, "The rain fell.");
    EXPECT_EQ(vivid.maxTokens, 600u);
    EXPECT_DOUBLE_EQ(vivid.temperature, 0.7);
    EXPECT_FALSE(vivid.jsonOutput);
    EXPECT_EQ(rewrite_request("x", "vivid", "", "").system, vivid.system);

    const auto custom = rewrite_request("x", "custom", "  in second person ", "fr");
    EXPECT_TRUE(custom.system.starts_with("You are a prose editor. Rewrite the user's paragraph per these instructions:\n"));
    // The instruction is trimmed before it goes into the template: two leading spaces and one
    // trailing space are gone. A real language code such as fr adds one last line after the
    // template.
    EXPECT_NE(custom.system.find("\n\nAdditional instructions: in second person\n\nOutput the rewritten paragraph only"),
              std::string::npos);
    EXPECT_TRUE(custom.system.ends_with("no preamble, no quotes.\nKeep the prose in fr."));
}

// Members are initialized in declaration order, so dir must come before path and path before
// library. Destruction runs in reverse, which releases this handle on the library before dir goes
// away.
struct ChatBook {
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);
    std::string book;
    std::vector<std::string> chapters;

    // The default is a single chapter without text, which the chat tests rely on when they expect
    // a prompt with no manuscript. The lock is held until the constructor ends, covering both the
    // creation and the reading of the chapter ids.
    explicit ChatBook(std::vector<store::NewChapter> rows = {{"Empty", "", 0}}) {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), {.title = "Dune", .manuscript_language = "en"}, rows, 1);
        chapters = store::chapter_ids(lock.connection(), book);
    }
    // Takes the library lock for the one read and releases it on return, so callers need not hold
    // it.
    std::optional<std::string> setting(const std::string& key) {
        auto lock = library->lock();
        return store::get_setting(lock.connection(), key);
    }
    void put(const std::string& key, const std::string& value) {
        auto lock = library->lock();
        store::set_setting(lock.connection(), key, value);
    }
    // Reads the database file through the sqlite3 shell instead of the library's own connection,
    // so it sees what was really written. The shell ends its output with a newline, which expected
    // values must include.
    std::string sql(const std::string& query) const { return testing::sqlite3_cli(path, query); }
};

TEST(TitlesRequest, PromptFromTheChapterAndRefusals) {
    // Each round adds five characters, so the loop stops after 4000 words at exactly 20000
    // characters, matching the word count given to the chapter below.
    std::string long_text;
    while (long_text.size() < 20000) long_text += "word ";
    ChatBook book({{"The Storm", "<p>" + long_text + "</p>", 4000}, {"Blank", "<p></p><p> </p>", 0}});
    const auto prompt = titles_request(*book.library, book.chapters[0]);
    EXPECT_TRUE(prompt.system.starts_with("You are a professional book editor who specializes in chapter titles."));
    EXPECT_TRUE(prompt.passage.starts_with("Novel: \"Dune\"\nGenre: \nCurrent chapter title: \"The Storm\"\nWord count: 4000\n\n"
                                           "Chapter content summary:\n"));
    // Only the first 8500 characters are quoted, here 1700 whole words with the last space kept.
    // The line breaks on both sides in the searched text prove the cut is neither shorter nor
    // longer.
    EXPECT_NE(prompt.passage.find("\n" + long_text.substr(0, 8500) + "\n\nSuggest 3 compelling"), std::string::npos);
    EXPECT_TRUE(prompt.jsonOutput);
    EXPECT_EQ(prompt.maxTokens, 600u);
    // Paragraph tags around nothing but a space count as no text, so the chapter is refused
    // although its stored markup is not empty.
    EXPECT_EQ(refusal([&] { titles_request(*book.library, book.chapters[1]); }),
              "Write some chapter text before suggesting titles.");
}

TEST(BookChat, TurnsAreStoredCompactOnceEach) {
    ChatBook book;
    save_copilot_turn(*book.library, book.book, "  Who is \"Paul\"? ", " The heir.\n");
    // Once trimmed, the first save equals this one, so the repeat of the latest turn is dropped
    // and the third save returns two turns, not three.
    save_copilot_turn(*book.library, book.book, "Who is \"Paul\"?", "The heir.");
    const auto turns = save_copilot_turn(*book.library, book.book, "And Jessica?", "His mother.");
    ASSERT_EQ(turns.size(), 2u);
    const std::string key = "ai.copilot:" + book.book;
    // The stored value as the sqlite3 shell reads it, then as Python's json reads that.
    const std::string stored = book.sql("SELECT value FROM app_setting WHERE key='" + key + "'");
    // The comparison is exact: no spaces between tokens, question before answer, and inner quotes
    // escaped.
    EXPECT_EQ(stored, "[{\"question\":\"Who is \\\"Paul\\\"?\",\"answer\":\"The heir.\"},"
                      "{\"question\":\"And Jessica?\",\"answer\":\"His mother.\"}]\n");
    testing::TempDir scratch;
    const std::string file = scratch.file("turns.json");
    { std::ofstream(file) << stored; }
    // The stream above is a temporary that closes at the end of its statement, so Python reads a
    // complete file. Python keeps keys in document order, which makes the printed list a check of
    // their order too.
    EXPECT_EQ(testing::run("python3 -c \"import json,sys; t=json.load(open(sys.argv[1])); "
                           "print(len(t), list(t[0].keys()), t[1]['answer'])\" " + file),
              "2 ['question', 'answer'] His mother.\n");
    EXPECT_EQ(copilot_history(*book.library, book.book).size(), 2u);
    // The same turn again after a different one is kept again.
    EXPECT_EQ(save_copilot_turn(*book.library, book.book, "Who is \"Paul\"?", "The heir.").size(), 3u);
}

TEST(BookChat, LengthsAndTheEmptyBook) {
    ChatBook book;
    const std::string q4000(4000, 'q');
    EXPECT_EQ(refusal([&] { copilot_request(*book.library, book.book, q4000 + "q", std::nullopt); }),
              "Enter between one and 4000 characters.");
    EXPECT_EQ(refusal([&] { save_copilot_turn(*book.library, book.book, q4000 + "q", "a"); }),
              "Enter between one and 4000 characters.");
    EXPECT_EQ(refusal([&] { save_copilot_turn(*book.library, book.book, "q", std::string(30001, 'a')); }),
              "Enter between one and 30000 characters.");
    // Both limits are inclusive. This is also the only save here that succeeds, so it supplies the
    // one earlier turn that the next prompt quotes.
    EXPECT_EQ(refusal([&] { save_copilot_turn(*book.library, book.book, q4000, std::string(30000, 'a')); }), "");

    const auto prompt = copilot_request(*book.library, book.book, " What next? ", std::nullopt);
    EXPECT_TRUE(prompt.system.ends_with("\nQuote only the supplied manuscript text. State any gaps in the excerpts or coverage."));
    EXPECT_TRUE(prompt.passage.starts_with("Book: Dune. No manuscript text has been saved.\n\nWriter: "));
    EXPECT_TRUE(prompt.passage.ends_with("\n\n\nWriter's question:\nWhat next?"));
    EXPECT_EQ(prompt.maxTokens, 900u);
    EXPECT_DOUBLE_EQ(prompt.temperature, 0.4);
}

// With five saved turns the prompt drops the oldest and quotes the remaining four, oldest first.
TEST(BookChat, QuotesTheLastFourTurnsAndTheChapterOpening) {
    ChatBook book;
    for (int i = 1; i <= 5; ++i)
        save_copilot_turn(*book.library, book.book, "q" + std::to_string(i) + std::string(500, 'x'), "a" + std::to_string(i));
    const auto prompt = copilot_request(*book.library, book.book, "Next?", book.chapters[0]);
    EXPECT_EQ(prompt.passage.find("Writer: q1"), std::string::npos);
    // Each saved question is 502 characters long. The quoted one is "q2" plus 398 letters, so it
    // is cut at 400 characters before the answer follows.
    const auto two = prompt.passage.find("\nWriter: q2" + std::string(398, 'x') + "\nCopilot: a2\n");
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(two, prompt.passage.find("\nWriter: q5"));
    // The chapter is empty, so its heading stays with nothing beneath it and the turns come next.
    EXPECT_NE(prompt.passage.find("saved.\nCurrent chapter opening:\n\nWriter: q2"), std::string::npos);
    // Caught by hand because the kind of the error matters here, not its message.
    try {
        copilot_request(*book.library, book.book, "Next?", std::string("not-a-chapter"));
        ADD_FAILURE() << "a chapter of no book was read";
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Storage);
    }
}

TEST(BookChat, DamagedConversationIsSetAsideOnce) {
    // Four ways to be unreadable: an object where a list belongs, an entry that is no object, an
    // answer that is no string, and text that is not JSON.
    for (const char* damaged : {"{\"question\":\"q\"}", "[1]", "[{\"question\":\"q\",\"answer\":2}]", "not json"}) {
        ChatBook book;
        const std::string key = "ai.copilot:" + book.book;
        book.put(key, damaged);
        EXPECT_EQ(refusal([&] { copilot_history(*book.library, book.book); }), "This conversation could not be read.");
        EXPECT_FALSE(book.setting(key));
        // The raw value survives unchanged under a second key; the wildcard covers the part of
        // that key that varies. The next read then finds no conversation and starts empty instead
        // of failing again.
        EXPECT_EQ(book.sql("SELECT value FROM app_setting WHERE key LIKE 'ai.copilot.damaged-%:" + book.book + "'"),
                  std::string(damaged) + "\n");
        EXPECT_TRUE(copilot_history(*book.library, book.book).empty());
        EXPECT_EQ(save_copilot_turn(*book.library, book.book, "q", "a").size(), 1u);
    }
    ChatBook book;
    book.put("ai.copilot:" + book.book, "[]");
    EXPECT_TRUE(copilot_history(*book.library, book.book).empty());
    book.put("ai.copilot:" + book.book, "oops");
    // Saving reads the old conversation first, so it reports the damage and does not store the
    // turn. That is why the repeated save returns one turn and not two.
    EXPECT_EQ(refusal([&] { save_copilot_turn(*book.library, book.book, "q", "a"); }), "This conversation could not be read.");
    EXPECT_EQ(save_copilot_turn(*book.library, book.book, "q", "a").size(), 1u);
    EXPECT_EQ(refusal([&] { copilot_history(*book.library, "no-book"); }), store::book_gone);
}

}  // namespace
}  // namespace quenbar::writer_actions
