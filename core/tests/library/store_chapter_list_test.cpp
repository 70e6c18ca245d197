/*
 * Checks the chapter list made for a book: the grouping by act, the ready-made texts of each row,
 * and the progress towards chapter and book targets. Each test describes its chapters as short
 * shapes, which the fixture writes straight into an in-memory library with positions that follow
 * the order given. The list is then read in one call and compared with the exact labels. Since
 * rows are found by index, the order of the shapes matters.
 */
#include <gtest/gtest.h>

#include "library/chapter_list.h"
#include "store/library.h"
#include "support/failure.h"

namespace quenbar::store {
namespace {

// Filled by position, as in {"A", 3} for title and act, so reordering the fields would silently
// change what the tests store.
struct ChapterShape {
    std::string title;
    int64_t act = 1;
    int64_t words = 0;
    std::optional<int64_t> target;
};

class ChapterListTest : public ::testing::Test {
protected:
    std::shared_ptr<Library> library = open_library(":memory:");

    // The counter gives each book its own id, so one test can make several in the same library.
    // The lock is released on return, before the list call that receives the id takes its turn.
    std::string book(const std::vector<ChapterShape>& chapters, std::optional<int64_t> target = std::nullopt) {
        auto lock = library->lock();
        const std::string id = "b" + std::to_string(++books_);
        execute(lock.connection(),
                "INSERT INTO project (id, title, target_word_count, created_at, updated_at) VALUES (?1, 'B', ?2, 1, 1)",
                {id, target});
        for (size_t i = 0; i < chapters.size(); ++i)
            execute(lock.connection(),
                    "INSERT INTO chapter (id, project_id, title, position, word_count, act, target_word_count, "
                    "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1)",
                    {id + "-" + std::to_string(i), id, chapters[i].title, int64_t(i), chapters[i].words,
                     chapters[i].act, chapters[i].target});
        return id;
    }

private:
    int books_ = 0;
};

TEST_F(ChapterListTest, ABookWithoutChaptersIsOneEmptyActOne) {
    const ChapterList list = chapter_list(*library, book({}));
    EXPECT_FALSE(list.grouped);
    // The group for act 1 is there even without chapters, while the list of acts holds only acts
    // in use and is empty.
    ASSERT_EQ(list.groups.size(), 1u);
    EXPECT_EQ(list.groups[0].act, 1u);
    EXPECT_EQ(list.groups[0].label, "Act 1");
    EXPECT_EQ(list.groups[0].countLabel, "0 ch");
    EXPECT_TRUE(list.groups[0].chapters.empty());
    EXPECT_TRUE(list.acts.empty());
    EXPECT_FALSE(list.canDelete);
    EXPECT_EQ(list.bookLabel, "0 words");
    EXPECT_FALSE(list.bookProgress);
}

TEST_F(ChapterListTest, ChaptersGroupByActInAscendingOrder) {
    // The acts 3, 1, 3, 2 come out as groups 1, 2, 3. Inside a group the book's order stays, and
    // the number in a label counts through the whole book: C is the third chapter, so it reads 3
    // although it is second in its group.
    const ChapterList list = chapter_list(*library, book({{"A", 3}, {"B", 1}, {"C", 3}, {"D", 2}}));
    EXPECT_TRUE(list.grouped);
    EXPECT_TRUE(list.canDelete);
    ASSERT_EQ(list.groups.size(), 3u);
    std::vector<std::vector<std::string>> labels;
    for (const auto& group : list.groups) {
        labels.emplace_back();
        for (const auto& row : group.chapters) labels.back().push_back(row.label);
    }
    EXPECT_EQ(labels, (std::vector<std::vector<std::string>>{
                          {"2 \u00B7 B"}, {"4 \u00B7 D"}, {"1 \u00B7 A", "3 \u00B7 C"}}));
    EXPECT_EQ(list.groups[2].label, "Act 3");
    EXPECT_EQ(list.groups[2].countLabel, "2 ch");
    EXPECT_EQ(list.groups[2].chapters[0].actBadge, "A3");
    // Act 3 has two chapters but is listed once.
    ASSERT_EQ(list.acts.size(), 3u);
    EXPECT_EQ(list.acts[1].act, 2u);
    EXPECT_EQ(list.acts[1].label, "Act 2");
}

TEST_F(ChapterListTest, OnlyActOneAloneStaysUngrouped) {
    const ChapterList first = chapter_list(*library, book({{"A", 1}, {"B", 1}}));
    // Headings are left out only when act 1 is the sole act. The book below has just one act as
    // well, but it is act 2, so it is grouped.
    EXPECT_FALSE(first.grouped);
    ASSERT_EQ(first.groups.size(), 1u);
    EXPECT_EQ(first.groups[0].countLabel, "2 ch");
    EXPECT_EQ(first.acts.size(), 1u);

    const ChapterList second = chapter_list(*library, book({{"A", 2}}));
    EXPECT_TRUE(second.grouped);
    ASSERT_EQ(second.groups.size(), 1u);
    EXPECT_EQ(second.groups[0].label, "Act 2");
    // A lone chapter cannot be deleted, so a book that has chapters keeps at least one through
    // this list.
    EXPECT_FALSE(second.canDelete);
}

TEST_F(ChapterListTest, RowTextsAndTargets) {
    struct Case {
        int64_t words;
        std::optional<int64_t> target;
        std::string tooltip;
        std::string target_label;
        std::optional<TargetProgress> progress;
    };
    // A target of 0 counts as none. The fraction stops at 1.0 while the percentage goes on: 2,300
    // of 2,000 gives 1.0 and 115%. Percentages are rounded to the nearest whole number, so 1 of 8,
    // or 12.5%, reads 13%.
    const std::vector<Case> cases = {
        {0, std::nullopt, "0 words", "Set chapter target\u2026", std::nullopt},
        {1, std::nullopt, "1 word", "Set chapter target\u2026", std::nullopt},
        {2, 0, "2 words", "Set chapter target\u2026", std::nullopt},
        {2300, 2000, "2,300 words", "Target: 2,000w", TargetProgress{1.0, true, "2,300 / 2,000w (115%)"}},
        {1200, 1000, "1,200 words", "Target: 1,000w", TargetProgress{1.0, true, "1,200 / 1,000w (120%)"}},
        {1, 3, "1 word", "Target: 3w", TargetProgress{1.0 / 3.0, false, "1 / 3w (33%)"}},
        {2, 3, "2 words", "Target: 3w", TargetProgress{2.0 / 3.0, false, "2 / 3w (67%)"}},
        {1, 8, "1 word", "Target: 8w", TargetProgress{0.125, false, "1 / 8w (13%)"}},
        {5, 5, "5 words", "Target: 5w", TargetProgress{1.0, true, "5 / 5w (100%)"}},
    };
    // All cases become chapters of one book in act 1, so they land in a single group and row i
    // belongs to case i.
    std::vector<ChapterShape> shapes;
    for (const auto& c : cases) shapes.push_back({"Ch", 1, c.words, c.target});
    const ChapterList list = chapter_list(*library, book(shapes));
    const auto& rows = list.groups.at(0).chapters;
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i].wordsTooltip, cases[i].tooltip) << i;
        EXPECT_EQ(rows[i].targetLabel, cases[i].target_label) << i;
        EXPECT_EQ(rows[i].target, cases[i].progress) << i;
    }
    // The row itself shows the shortened count, while its tooltip gives the full 2,300.
    EXPECT_EQ(rows[3].words, "2.3k");
    EXPECT_EQ(rows[0].statusLabel, "Draft");
    EXPECT_EQ(rows[0].statusTooltip, "Status: Draft \u2014 click to change");
    EXPECT_EQ(rows[0].deleteLabel, "Delete Ch");
}

TEST_F(ChapterListTest, TheBookLineShowsTheTargetWhenThereIsOne) {
    // With a target, the word after the numbers agrees with the target and not with the count,
    // hence "0 / 1 word". Progress stops at 1.0, and a target of 0 is treated like no target.
    struct Case {
        std::optional<int64_t> target;
        int64_t words;
        std::string label;
        std::optional<double> progress;
    };
    for (const Case& c : std::vector<Case>{{80000, 12480, "12,480 / 80,000 words", 12480.0 / 80000.0},
                                           {1, 0, "0 / 1 word", 0.0},
                                           {1000, 4000, "4,000 / 1,000 words", 1.0},
                                           {0, 1, "1 word", std::nullopt},
                                           {std::nullopt, 12480, "12,480 words", std::nullopt}}) {
        // Two chapters, so the total is a sum.
        const ChapterList list =
            chapter_list(*library, book({{"A", 1, c.words / 2}, {"B", 1, c.words - c.words / 2}}, c.target));
        EXPECT_EQ(list.bookLabel, c.label);
        EXPECT_EQ(list.bookProgress, c.progress) << c.label;
    }
}

TEST_F(ChapterListTest, AStatusStoredInAnotherFormShowsAsDraft) {
    const std::string id = book({{"A"}, {"B"}});
    {
        // The inner block ends the lock before the list is read.
        auto lock = library->lock();
        execute(lock.connection(), "UPDATE chapter SET status = 'Final' WHERE position = 0");
        execute(lock.connection(), "UPDATE chapter SET status = 'revised' WHERE position = 1");
    }
    const auto& rows = chapter_list(*library, id).groups.at(0).chapters;
    EXPECT_EQ(rows[0].statusLabel, "Draft");
    EXPECT_EQ(rows[0].chapter.status, ChapterStatus::draft);
    EXPECT_EQ(rows[1].statusLabel, "Revised");
}

TEST_F(ChapterListTest, AnUnknownBookIsNotFound) {
    // An unknown id is an error, unlike a book without chapters, which gives an empty list.
    EXPECT_EQ(testing::failure([&] { chapter_list(*library, "gone"); }), "That book isn't in your library anymore.");
}

}  // namespace
}  // namespace quenbar::store
