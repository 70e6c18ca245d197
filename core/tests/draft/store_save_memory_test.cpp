// What a library's connection remembers between saves (the text it saved last, the
// newest writing session) must never outlive a change made by anyone else.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "library/chapters.h"
#include "store/queries.h"
#include "draft/save.h"
#include "draft/versions.h"

namespace quenbar::store {
namespace {

using testing::failure;
using testing::sqlite3_cli;

class SaveMemoryTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<Library> library = open_library(path);
    std::string chapter_id;

    void SetUp() override {
        auto lock = library->lock();
        const auto book = create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                            {{"One", "", 0}}, 1000);
        chapter_id = chapter_ids(lock.connection(), book)[0];
    }

    ChapterSummaryRow save_at(const std::string& html, uint64_t words, int64_t now) {
        auto lock = library->lock();
        return save_chapter_content(lock.connection(), chapter_id, html, words, now);
    }
    // Another process's view of the file.
    std::string cli(const std::string& sql) { return sqlite3_cli(path, sql); }
    int64_t integer(const std::string& sql) {
        auto lock = library->lock();
        return *read_one(lock.connection(), sql, {}, [](const Row& row) { return row.integer(0); });
    }
};

TEST_F(SaveMemoryTest, AnotherWriterLeavesTheStoredTextTheJudge) {
    struct Case {
        const char* other;
        const char* saved;
        bool written;
    };
    const Case cases[] = {
        // The text this connection saved last, though the row no longer holds it.
        {"<p>theirs</p>", "<p>mine</p>", true},
        // What the other writer stored, though it differs from the text saved last.
        {"<p>theirs</p>", "<p>theirs</p>", false},
    };
    int64_t now = 10'000;
    for (const Case& c : cases) {
        save_at("<p>mine</p>", 1, now += 1000);
        ASSERT_EQ(cli(std::string("UPDATE chapter SET content_html = '") + c.other + "', updated_at = 5"), "");
        const auto summary = save_at(c.saved, 1, now += 1000);
        EXPECT_EQ(cli("SELECT content_html, updated_at FROM chapter"),
                  std::string(c.saved) + "|" + (c.written ? std::to_string(now) : "5") + "\n")
            << c.other << " then " << c.saved;
        EXPECT_EQ(summary.updatedAtMs, c.written ? now : 5);
    }
}

TEST_F(SaveMemoryTest, ARestoreOnTheSameConnectionIsSeen) {
    save_at("<p>first</p>", 1, 1'000'000);
    const std::string first = history_chapter_versions(*library, chapter_id)[0].id;
    save_at("<p>second</p>", 1, 1'000'001);
    history_restore(*library, chapter_id, first);
    const int64_t restored_at = integer("SELECT updated_at FROM chapter");

    // The row holds this text again, whatever was saved last.
    save_at("<p>first</p>", 1, restored_at + 1);
    EXPECT_EQ(integer("SELECT updated_at FROM chapter"), restored_at);
    save_at("<p>second</p>", 1, restored_at + 2);
    EXPECT_EQ(integer("SELECT updated_at FROM chapter"), restored_at + 2);
}

TEST_F(SaveMemoryTest, TheSummaryGivenIsTheOneStored) {
    for (const auto& [html, words] : {std::pair{"<p>a b</p>", 2u}, {"<p>a b</p>", 5u}, {"<p>a b c</p>", 3u}}) {
        const auto given = save_at(html, words, 2000 + words).summary();
        auto lock = library->lock();
        EXPECT_EQ(given, chapter_summary(lock.connection(), chapter_id).summary()) << html << words;
    }
}

TEST_F(SaveMemoryTest, SessionTimesFollowTheNewestSessionWhateverWroteIt) {
    uint64_t words = 0;
    const auto save_words_at = [&](int64_t now) {
        words += 10;
        save_at("<p>" + std::to_string(words) + "</p>", words, now);
        return integer("SELECT duration FROM writing_session ORDER BY rowid DESC LIMIT 1");
    };
    EXPECT_EQ(save_words_at(100'000), 0);

    // A save whose commit fails leaves no session, and its time counts for nothing.
    sqlite3* db = library->lock().connection().handle();
    sqlite3_commit_hook(db, [](void*) { return 1; }, nullptr);
    EXPECT_NE(failure([&] { save_words_at(200'000); }), "no failure");
    sqlite3_commit_hook(db, nullptr, nullptr);
    words -= 10;
    EXPECT_EQ(save_words_at(150'000), 50);

    // A clock set back: the newest session is still the one of 150,000 ms.
    EXPECT_EQ(save_words_at(120'000), 0);
    EXPECT_EQ(save_words_at(170'000), 20);

    // Another process's session.
    ASSERT_EQ(cli("INSERT INTO writing_session (id, project_id, words, duration, date, created_at) "
                  "VALUES ('x', NULL, 1, 0, '1970-01-01', 300000)"),
              "");
    EXPECT_EQ(save_words_at(310'000), 10);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM writing_session"), 6);
}

}  // namespace
}  // namespace quenbar::store
