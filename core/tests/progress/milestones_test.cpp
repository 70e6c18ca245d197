/*
 * Checks which milestone a book is offered, how a dismissal moves the offer on, and the starter
 * prompts for a stalled writer. The fixture keeps a library in a temporary folder; tests change it
 * through the library's own calls and through SQL run on the same file, then ask milestone_offer
 * for the result. An offer depends on the book's chapters, its phase and its rows in app_setting.
 */
#include <gtest/gtest.h>

#include "progress/milestones.h"
#include "store/queries.h"
#include "progress/stuck.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::milestones {
namespace {

class MilestonesTest : public ::testing::Test {
protected:
    // Members are initialised from top to bottom: path needs dir and library needs path, so this
    // order must stay.
    testing::TempDir dir;
    std::string path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(path);

    std::string sql(const std::string& query) const { return testing::sqlite3_cli(path, query); }

    std::string book(const std::vector<uint64_t>& chapter_words, const char* phase = nullptr) {
        std::vector<store::NewChapter> chapters;
        for (const uint64_t words : chapter_words) chapters.push_back({"Chapter", "<p>x</p>", words});
        std::string id;
        {
            // The lock is held only for this block, so the library is free again before sql writes
            // to the file by its path.
            auto lock = library->lock();
            id = store::create_project_tx(lock.connection(), {.title = "Book", .manuscript_language = "en"}, chapters,
                                          1000);
        }
        if (phase) sql("UPDATE project SET phase = '" + std::string(phase) + "' WHERE id = '" + id + "'");
        return id;
    }

    std::string offered(const std::string& id) {
        const auto offer = milestone_offer(*library, id);
        return offer ? offer->id : "none";
    }
};

TEST_F(MilestonesTest, TheFirstReachedMilestoneInTableOrder) {
    struct Case {
        std::vector<uint64_t> words;
        const char* phase;
        const char* offer;
    };
    // Several milestones can be met at once and the first in the table wins: 1000 words in a
    // finished book also meet words_1k, yet give manuscript_finished. At 900 words the finished
    // phase is not enough. Chapters without words do not count, so three of 100 words and two
    // empty ones give chapters_3.
    const Case cases[] = {
        {{499}, nullptr, "none"},
        {{500}, nullptr, "guardian_nudge"},
        {{1000}, nullptr, "words_1k"},
        {{100, 100, 100}, nullptr, "chapters_3"},
        {{100, 100, 100, 0, 0}, nullptr, "chapters_3"},
        {{100, 100, 100, 100, 100}, nullptr, "chapters_5"},
        {{25000}, nullptr, "words_25k"},
        {{60000}, nullptr, "words_50k"},
        {{900}, "finished", "guardian_nudge"},
        {{1000}, "finished", "manuscript_finished"},
    };
    for (const auto& c : cases) EXPECT_EQ(offered(book(c.words, c.phase)), c.offer) << c.words.front();

    const auto offer = milestone_offer(*library, book({500}));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title, "Check your draft for continuity");
    EXPECT_EQ(offer->screenId, "analysis:ai-continuity");
}

TEST_F(MilestonesTest, DismissalsAndStoredReportsMoveDownTheTable) {
    const std::string big = book({10000, 10000, 10000, 10000, 10000, 10000});
    const std::string other = book({60000});
    const char* order[] = {"words_50k", "words_25k", "chapters_5", "chapters_3", "guardian_nudge"};
    for (const char* id : order) {
        EXPECT_EQ(offered(big), id);
        if (std::string(id) == "chapters_3") {
            // A stored continuity report answers every continuity offer.
            sql("INSERT INTO app_setting (key, value) VALUES ('ai.report.analysis:ai-continuity:" + big + "', '{}')");
            // At this point chapters_3 and guardian_nudge are still undismissed, and the report
            // silences both. It is then deleted so that the walk can go on to guardian_nudge.
            EXPECT_EQ(offered(big), "none");
            sql("DELETE FROM app_setting WHERE key LIKE 'ai.report.%'");
        }
        mark_milestone_seen(*library, big, id);
    }
    EXPECT_EQ(offered(big), "none");
    EXPECT_EQ(sql("SELECT value FROM app_setting WHERE key = 'milestone.guardian_nudge:" + big + "'"), "1\n");
    // Dismissals are keyed by book, so the second book still gets its first offer.
    EXPECT_EQ(offered(other), "words_50k");
}

TEST_F(MilestonesTest, UnknownIdsAndBooksAreRefused) {
    const std::string id = book({500});
    // Ids must match exactly, case included, and a refused one must leave no row.
    for (const char* bad : {"words_10k", "Words_1k", ""}) {
        EXPECT_EQ(testing::failure([&] { mark_milestone_seen(*library, id, bad); }),
                  "Unknown manuscript milestone.");
    }
    EXPECT_EQ(sql("SELECT COUNT(*) FROM app_setting WHERE key LIKE 'milestone.%'"), "0\n");
    EXPECT_NE(testing::failure([&] { milestone_offer(*library, "missing"); }), "no failure");
}

TEST(StartersTest, SixInOrderWithTheirTrailingBlanks) {
    const auto starters = stuck::starter_prompts();
    ASSERT_EQ(starters.size(), 6u);
    std::string ids;
    for (const auto& s : starters) ids += s.id + " ";
    EXPECT_EQ(ids, "sensory body action memory dialogue threat ");
    EXPECT_EQ(starters[0].insert, "The air smelled of ");
    EXPECT_EQ(starters[4].insert, "\"");
    EXPECT_EQ(starters[0].hint, "Just describe the smell — or sound, or texture.");
}

}  // namespace
}  // namespace quenbar::milestones
