/*
 * Checks the calls that change one field of a chapter: status, act, word target, notes and
 * summary, along with the read that returns the details. The fixture puts one book with three like
 * chapters into an in-memory library by plain SQL. The tests then compare what a call returns with
 * the raw column, because several values are adjusted on the way in or on the way out. A status
 * change also looks at the book and its other chapters to decide on a celebration, and the update
 * and that decision succeed or fail together.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "library/chapter_fields.h"
#include "store/library.h"
#include "support/failure.h"

namespace quenbar::store {
namespace {

class ChapterFieldsTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");

    // Leaves status, act, notes and summary to the column defaults. Times of 1 make any later
    // update visible.
    void SetUp() override {
        run("INSERT INTO project (id, title, created_at, updated_at) VALUES ('b', 'The Book', 1, 1)");
        for (int i = 0; i < 3; ++i)
            run("INSERT INTO chapter (id, project_id, title, position, word_count, created_at, updated_at) "
                "VALUES (?1, 'b', ?2, ?3, 251, 1, 1)",
                {"c" + std::to_string(i), "Chapter " + std::to_string(i + 1), int64_t(i)});
    }
    void run(const std::string& sql, const std::vector<Param>& params = {}) {
        auto lock = library->lock();
        execute(lock.connection(), sql, params);
    }
    // quote() renders the value as an SQL literal, so the text 'draft' keeps its quotes and a real
    // NULL differs from the text. The column name is spliced into the statement because a
    // parameter cannot stand for an identifier.
    std::string column(const std::string& column, const std::string& chapter) {
        auto lock = library->lock();
        auto value = read_one(lock.connection(), "SELECT quote(" + column + ") FROM chapter WHERE id = ?1", {chapter},
                              [](const Row& r) { return r.text(0); });
        return value.value_or("no row");
    }
};

TEST_F(ChapterFieldsTest, TheStatusCycleCelebratesOnlyTheStepToFinal) {
    struct Step {
        ChapterStatus status;
        bool celebrates;
    };
    // One full round on the same chapter, starting from the default draft; each step depends on
    // the one before it.
    for (const Step& step : {Step{ChapterStatus::writing, false}, Step{ChapterStatus::revised, false},
                             Step{ChapterStatus::final, true}, Step{ChapterStatus::draft, false}}) {
        const StatusChange change = cycle_chapter_status(*library, "c0");
        EXPECT_EQ(change.chapter.status, step.status);
        EXPECT_EQ(change.celebration.has_value(), step.celebrates) << status_label(step.status);
    }
    EXPECT_EQ(column("status", "c0"), "'draft'");

    // A status with a capital letter is not recognized and is read as draft, so the next step is
    // writing and not final.
    run("UPDATE chapter SET status = 'Revised' WHERE id = 'c1'");
    EXPECT_EQ(cycle_chapter_status(*library, "c1").chapter.status, ChapterStatus::writing);
}

TEST_F(ChapterFieldsTest, TheFirstFinalChapterIsItsOwnMilestone) {
    const StatusChange first = set_chapter_status(*library, "c1", ChapterStatus::final);
    ASSERT_TRUE(first.celebration);
    EXPECT_EQ(first.celebration->milestone, Milestone::firstChapterComplete);
    EXPECT_EQ(first.celebration->line, "You finished \"Chapter 2\". 251 words closer to a finished novel.");
    EXPECT_EQ(first.celebration->stats[1].value, "2 min");
    // Positions start at 0 in the table, so the chapter at position 1 is shown as number 2.
    EXPECT_EQ(first.celebration->stats[2].value, "#2");
    EXPECT_EQ(first.celebration->shareText, "Just finished a chapter of The Book: 251 words. Writing with @Quenbar.");

    // The chapter was final already, so there is no step to final and nothing to celebrate.
    EXPECT_FALSE(set_chapter_status(*library, "c1", ChapterStatus::final).celebration);

    const StatusChange second = set_chapter_status(*library, "c0", ChapterStatus::final);
    ASSERT_TRUE(second.celebration);
    // Chapter c1 is still final at this point, so c0 is not the first finished chapter of the
    // book.
    EXPECT_EQ(second.celebration->milestone, Milestone::chapterComplete);

    // Finishing a chapter again celebrates again; only the other chapters decide the milestone.
    set_chapter_status(*library, "c1", ChapterStatus::draft);
    const StatusChange again = set_chapter_status(*library, "c1", ChapterStatus::final);
    ASSERT_TRUE(again.celebration);
    EXPECT_EQ(again.celebration->milestone, Milestone::chapterComplete);
    // With both chapters moved away from final, no other finished chapter is left, and the
    // first-chapter milestone can come again.
    set_chapter_status(*library, "c0", ChapterStatus::writing);
    set_chapter_status(*library, "c1", ChapterStatus::writing);
    EXPECT_EQ(set_chapter_status(*library, "c1", ChapterStatus::final).celebration->milestone,
              Milestone::firstChapterComplete);
}

TEST_F(ChapterFieldsTest, SettingTheSameStatusStillTouchesTheChapter) {
    const StatusChange change = set_chapter_status(*library, "c2", ChapterStatus::draft);
    // The status was draft before and after, yet the update time moves on from the 1 set by the
    // fixture.
    EXPECT_GT(change.chapter.updatedAtMs, 1);
    EXPECT_EQ(column("updated_at", "c2"), std::to_string(change.chapter.updatedAtMs));
    EXPECT_FALSE(change.celebration);
}

TEST_F(ChapterFieldsTest, AFailedStatusChangeLeavesTheChapterAsItWas) {
    EXPECT_EQ(testing::failure([&] { cycle_chapter_status(*library, "gone"); }),
              "That chapter isn't in this book anymore.");
    // The book can no longer be read, so the celebration step fails after the update.
    run("UPDATE project SET manuscript_language = X'41'");
    // If nothing is thrown, this returns a not-found error, whose kind cannot pass the storage
    // check below.
    const CoreError error = [&] {
        try {
            set_chapter_status(*library, "c0", ChapterStatus::final);
        } catch (const CoreError& e) {
            return e;
        }
        return CoreError::not_found("no failure");
    }();
    EXPECT_EQ(error.kind(), CoreError::Kind::Storage);
    // Status and update time are both back at their old values, so the update ran in the same
    // transaction as the step that failed.
    EXPECT_EQ(column("status", "c0"), "'draft'");
    EXPECT_EQ(column("updated_at", "c0"), "1");
}

TEST_F(ChapterFieldsTest, ActAndTarget) {
    // Acts count from 1, so 0 is raised to 1. The larger value below does not fit a signed 32-bit
    // integer and must still come back whole.
    EXPECT_EQ(set_chapter_act(*library, "c0", 0).act, 1u);
    EXPECT_EQ(column("act", "c0"), "1");
    EXPECT_EQ(set_chapter_act(*library, "c0", 4'000'000'000u).act, 4'000'000'000u);

    EXPECT_EQ(set_chapter_target(*library, "c0", 2000).targetWordCount, 2000u);
    // The column is a signed 64-bit integer, so the largest unsigned value is capped at the signed
    // maximum.
    EXPECT_EQ(set_chapter_target(*library, "c0", std::numeric_limits<uint64_t>::max()).targetWordCount,
              uint64_t(std::numeric_limits<int64_t>::max()));
    EXPECT_FALSE(set_chapter_target(*library, "c0", 0).targetWordCount);
    EXPECT_EQ(column("target_word_count", "c0"), "NULL");
    // Puts a target back first, so that clearing it with an empty value has something to remove.
    // Both 0 and an empty value end up as NULL.
    set_chapter_target(*library, "c0", 5);
    EXPECT_FALSE(set_chapter_target(*library, "c0", std::nullopt).targetWordCount);
    EXPECT_EQ(column("target_word_count", "c0"), "NULL");

    for (const auto& call : std::vector<std::function<void()>>{
             [&] { set_chapter_act(*library, "gone", 2); }, [&] { set_chapter_target(*library, "gone", 2); },
             [&] { set_chapter_notes(*library, "gone", "n"); }, [&] { set_chapter_summary(*library, "gone", "s"); },
             [&] { chapter_details(*library, "gone"); }})
        EXPECT_EQ(testing::failure(call), "That chapter isn't in this book anymore.");
}

TEST_F(ChapterFieldsTest, NotesAndSummary) {
    EXPECT_EQ(chapter_details(*library, "c0").notes, "");
    // Notes that are NULL read as an empty string, the same as a chapter without notes, so callers
    // need not tell them apart.
    run("UPDATE chapter SET notes = NULL WHERE id = 'c0'");
    EXPECT_EQ(chapter_details(*library, "c0").notes, "");

    set_chapter_notes(*library, "c0", "  keep  \n as is ");
    EXPECT_EQ(chapter_details(*library, "c0").notes, "  keep  \n as is ");

    std::string long_summary;
    for (int i = 0; i < 5000; ++i) long_summary += "\u00E9";
    set_chapter_summary(*library, "c0", long_summary);
    EXPECT_EQ(chapter_details(*library, "c0").summary, long_summary.substr(0, 8000));

    // The blank check only decides whether there is a summary; one with text keeps its outer
    // spaces.
    set_chapter_summary(*library, "c0", " A summary. ");
    EXPECT_EQ(chapter_details(*library, "c0").summary, " A summary. ");

    set_chapter_summary(*library, "c0", "   \n\u2003");
    EXPECT_EQ(column("summary", "c0"), "NULL");
    EXPECT_FALSE(chapter_details(*library, "c0").summary);

    // Writes a blank summary past the setter, to show that the read also treats it as none.
    run("UPDATE chapter SET summary = ' \t ' WHERE id = 'c0'");
    EXPECT_FALSE(chapter_details(*library, "c0").summary);
}

TEST_F(ChapterFieldsTest, DetailsCarryTheStoredResearchLinks) {
    // The 7 is not a link object, so it is skipped while the valid entry beside it is kept. That
    // entry stores no label, and the one returned is the host of its address.
    run("UPDATE chapter SET research_links = ?1 WHERE id = 'c0'",
        {R"([{"id":"l1","url":"https://example.org/a/b","note":"","addedAt":"2024-01-01"},7])"});
    const ChapterDetails details = chapter_details(*library, "c0");
    ASSERT_EQ(details.researchLinks.size(), 1u);
    EXPECT_EQ(details.researchLinks[0].id, "l1");
    EXPECT_EQ(details.researchLinks[0].label, "example.org");
    EXPECT_TRUE(chapter_details(*library, "c1").researchLinks.empty());
}

}  // namespace
}  // namespace quenbar::store
