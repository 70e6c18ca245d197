#include <gtest/gtest.h>

#include "progress/dashboard.h"
#include "store/queries.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::dashboard {
namespace {

TEST(DeadlineTest, StoredAsACalendarDayOrTheEmptyText) {
    testing::TempDir dir;
    const std::string path = dir.file("library.sqlite");
    auto library = store::open_library(path);
    std::string book;
    {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"},
                                        {{"One", "", 0}}, 1000);
    }
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"2025-3-7", "2025-03-07\n"}, {"2024-02-29", "2024-02-29\n"}, {"2025-02-30", "\n"},
        {"next Friday", "\n"},        {"", "\n"},                     {std::nullopt, "\n"},
    };
    for (const auto& [date, stored] : cases) {
        set_deadline(*library, book, date);
        EXPECT_EQ(testing::sqlite3_cli(path, "SELECT value FROM app_setting WHERE key = 'deadline:" + book + "'"),
                  stored)
            << date.value_or("(none)");
    }
    EXPECT_NE(testing::failure([&] { set_deadline(*library, "missing", "2025-3-7"); }), "no failure");
    EXPECT_EQ(testing::sqlite3_cli(path, "SELECT COUNT(*) FROM app_setting WHERE key = 'deadline:missing'"), "0\n");
}

class SignalsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);

    std::string sql(const std::string& query) const { return testing::sqlite3_cli(path, query); }

    std::string book(const std::vector<store::NewChapter>& chapters) {
        auto lock = library->lock();
        return store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"}, chapters,
                                        1000);
    }
    void summarise(const std::string& id) { sql("UPDATE chapter SET summary = 's' WHERE project_id = '" + id + "'"); }
    void thread(const std::string& id, const char* opened, const char* resolved) {
        sql("INSERT INTO plot_thread (id, project_id, title, status, opened_at, resolved_at, created_at, updated_at) "
            "VALUES (lower(hex(randomblob(8))), '" + id + "', 't', 'open', " + opened + ", " + resolved + ", 0, 0)");
    }
    std::string scores(const std::string& id) {
        std::string out;
        for (const auto& row : load_signals(*library, id)) out += row.orderLabel + "=" + std::to_string(row.score) + " ";
        return out;
    }
};

// Quoted speech makes about a tenth of this text, so it scores no dialogue points.
const std::string calm = "<p>" + std::string(180, 'a') + " \"Hello there, friend.\"</p>";

TEST_F(SignalsTest, EverySignalAtOnceScoresHighAndCaps) {
    // The median is 1000; the last chapter is 2.5 times that.
    const std::string flagged = "<p>[TODO] " + std::string(170, 'a') + " \"Run now, go!\" !!!!!!!!</p>";
    const std::string id = book({{"Start", calm, 1000}, {"Middle", calm, 1000}, {"End", flagged, 2500}});
    summarise(id);
    sql("UPDATE chapter SET summary = '' WHERE title = 'End'");
    for (int i = 0; i < 3; ++i) thread(id, "'end'", "NULL");
    const auto rows = load_signals(*library, id);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].orderLabel, "#3");
    EXPECT_EQ(rows[0].title, "End");
    EXPECT_EQ(rows[0].level, "High");
    EXPECT_EQ(rows[0].tone, Tone::danger);
    EXPECT_EQ(rows[0].score, 100u);
    EXPECT_EQ(rows[0].fraction, 1.0);
    EXPECT_EQ(rows[1].score, 0u);
    EXPECT_EQ(rows[1].level, "Low");
    EXPECT_EQ(rows[1].orderLabel, "#1");
}

TEST_F(SignalsTest, ThreadSpansLengthsAndTies) {
    const std::string id = book({{"The Arrival", calm, 0}, {"Storm", calm, 0}, {"Chapter Three", calm, 0},
                                 {"Four", calm, 0}});
    summarise(id);
    EXPECT_EQ(scores(id), "#1=0 #2=0 #3=0 #4=0 ");
    // Opens in "chapter three" and never resolves: chapters 3 and 4.
    thread(id, "'Chapter three'", "''");
    EXPECT_EQ(scores(id), "#3=10 #4=10 #1=0 #2=0 ");
    // Names nothing: every chapter; "arrival" lies inside a title.
    thread(id, "'nowhere'", "NULL");
    thread(id, "'arrival'", "'storm'");
    EXPECT_EQ(scores(id), "#1=20 #2=20 #3=20 #4=20 ");
    // Opening after resolving adds nothing.
    thread(id, "'four'", "'storm'");
    EXPECT_EQ(scores(id), "#1=20 #2=20 #3=20 #4=20 ");
    sql("UPDATE plot_thread SET status = 'resolved'");
    sql("UPDATE chapter SET word_count = CASE title WHEN 'Storm' THEN 500 ELSE 1000 END, "
        "content_html = CASE title WHEN 'Four' THEN '<p>fix me later ??</p>' ELSE content_html END");
    EXPECT_EQ(scores(id), "#4=35 #2=20 #1=0 #3=0 ");
    EXPECT_EQ(load_signals(*library, id)[0].level, "Moderate");
    EXPECT_EQ(load_signals(*library, book({})), std::vector<RiskRow>{});
    EXPECT_NE(testing::failure([&] { load_signals(*library, "missing"); }), "no failure");
}

}  // namespace
}  // namespace quenbar::dashboard
