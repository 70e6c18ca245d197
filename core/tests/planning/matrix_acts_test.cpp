// The three-act view: shares of the book's words per act against the ideal split.

#include <gtest/gtest.h>

#include "localization/localization.h"
#include "planning/matrix_acts.h"
#include "store/library.h"
#include "support/failure.h"

namespace quenbar::matrix {
namespace {

// A book whose chapters have the given (act, words), in position order.
ThreeActs view_of(const std::vector<std::pair<int, int>>& chapters) {
    // Each call opens its own in-memory library, so the cases can't see each other's chapters.
    auto library = store::open_library(":memory:");
    {
        // The inner block ends before act_structure is called, so the lock is released by the time
        // it gets the library.
        auto lock = library->lock();
        store::execute(lock.connection(), "INSERT INTO project (id, title, created_at, updated_at) VALUES ('b','B',1,1)");
        int position = 0;
        for (const auto& [act, words] : chapters) {
            // Ids count from 0 and titles from 1, which the row checks rely on. The act is stored
            // as given, so 0 and 4 reach act_structure too.
            store::execute(lock.connection(),
                           "INSERT INTO chapter (id, project_id, title, position, act, word_count, created_at, "
                           "updated_at) VALUES (?1, 'b', ?2, ?3, ?4, ?5, 1, 1)",
                           {"c" + std::to_string(position), "Chapter " + std::to_string(position + 1), position, act,
                            words});
            ++position;
        }
    }
    return act_structure(*library, "b");
}

// "ACT1 36% +11% vs ideal (warning)" per card, shortened to what differs between cases.
std::vector<std::string> cards(const ThreeActs& view) {
    std::vector<std::string> out;
    for (const auto& card : view.cards) {
        std::string line = card.title + " " + card.pctLabel;
        // Label and tone are tested separately, so a card with one but not the other gives an odd
        // string that fails the comparison.
        if (card.diffLabel) line += " " + *card.diffLabel;
        if (card.diffTone) line += *card.diffTone == Tone::warning ? " (warning)" : " (info)";
        out.push_back(line);
    }
    return out;
}

std::vector<std::optional<std::string>> bar_labels(const ThreeActs& view) {
    std::vector<std::optional<std::string>> out;
    // A missing label stays nullopt, so a bar without one can't pass for a bar with an empty one.
    for (const auto& bar : view.bars) out.push_back(bar.pctLabel);
    return out;
}

TEST(MatrixActsTest, SharesAgainstTheIdeal) {
    using Labels = std::vector<std::optional<std::string>>;
    struct Case {
        std::vector<std::pair<int, int>> chapters;
        std::vector<std::string> cards;
        Labels bars;
    };
    // The ideals are 25, 50 and 25. In the first case the words add up to 100: 39 - 25 is +14,
    // above the ideal and a warning, 36 - 50 is -14, below it and only info, and 25 gets no label.
    // The halves case shows that the difference starts from the rounded share: 125 of 1000 is
    // 12.5%, shown as 13%, and 13 - 25 is -12, where rounding -12.5 itself would give -13.
    const Case cases[] = {
        {{{1, 39}, {2, 36}, {3, 25}},
         {"ACT1 39% +14% vs ideal (warning)", "ACT2 36% -14% vs ideal (info)", "ACT3 25%"},
         {"39%", "36%", "25%"}},
        // Ten points either way are still on the ideal; eleven are not.
        {{{1, 35}, {2, 40}, {3, 25}}, {"ACT1 35%", "ACT2 40%", "ACT3 25%"}, {"35%", "40%", "25%"}},
        {{{1, 15}, {2, 60}, {3, 25}}, {"ACT1 15%", "ACT2 60%", "ACT3 25%"}, {"15%", "60%", "25%"}},
        {{{1, 36}, {2, 39}, {3, 25}},
         {"ACT1 36% +11% vs ideal (warning)", "ACT2 39% -11% vs ideal (info)", "ACT3 25%"},
         {"36%", "39%", "25%"}},
        // Every chapter empty: each act with chapters is off, none has a bar label.
        {{{1, 0}, {2, 0}, {3, 0}},
         {"ACT1 0% -25% vs ideal (info)", "ACT2 0% -50% vs ideal (info)", "ACT3 0% -25% vs ideal (info)"},
         {std::nullopt, std::nullopt, std::nullopt}},
        // An act without chapters is never off its ideal.
        {{{1, 0}}, {"ACT1 0% -25% vs ideal (info)", "ACT2 0%", "ACT3 0%"}, {std::nullopt, std::nullopt, std::nullopt}},
        // A tenth gets its bar label; just under one does not, while its card rounds to 10%.
        {{{1, 10}, {2, 65}, {3, 25}}, {"ACT1 10% -15% vs ideal (info)", "ACT2 65% +15% vs ideal (warning)", "ACT3 25%"},
         {"10%", "65%", "25%"}},
        {{{1, 999}, {2, 6501}, {3, 2500}},
         {"ACT1 10% -15% vs ideal (info)", "ACT2 65% +15% vs ideal (warning)", "ACT3 25%"},
         {std::nullopt, "65%", "25%"}},
        // Halves round away from zero.
        {{{1, 125}, {2, 375}, {3, 500}},
         {"ACT1 13% -12% vs ideal (info)", "ACT2 38% -12% vs ideal (info)", "ACT3 50% +25% vs ideal (warning)"},
         {"13%", "38%", "50%"}},
        {{}, {"ACT1 0%", "ACT2 0%", "ACT3 0%"}, {std::nullopt, std::nullopt, std::nullopt}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        const ThreeActs view = view_of(c.chapters);
        EXPECT_EQ(cards(view), c.cards);
        EXPECT_EQ(bar_labels(view), c.bars);
        // The number of markers doesn't depend on the chapters; a book without any has five as
        // well.
        EXPECT_EQ(view.markers.size(), 5u);
    }
}

TEST(MatrixActsTest, LabelsLegendsAndRows) {
    // The words add up to 5,000 only with the 50 of act 0, so words outside the three acts still
    // count in the total. Act II collects chapters 2 and 4 although they aren't adjacent: 3000 +
    // 746 = 3746, which is 74.92% and shows as 75%.
    const ThreeActs view = view_of({{1, 1204}, {2, 3000}, {0, 50}, {2, 746}, {4, 0}});
    ASSERT_EQ(view.bars.size(), 3u);
    EXPECT_EQ(view.bars[0].label, "Act I \u2014 Setup");
    EXPECT_EQ(view.bars[1].label, "Act II \u2014 Confrontation");
    EXPECT_EQ(view.bars[2].label, "Act III \u2014 Resolution");
    EXPECT_EQ(view.bars[1].words, 3746u);
    EXPECT_DOUBLE_EQ(view.bars[1].fraction, 3746.0 / 5000.0);
    EXPECT_EQ(view.bars[1].legend, "(3,746w \u00b7 2 ch)");
    EXPECT_EQ(view.bars[1].tooltip, "Act II \u2014 Confrontation: 3,746 words (75%)");
    EXPECT_EQ(view.bars[2].legend, "(0w \u00b7 0 ch)");
    // Act III is empty and still has a tone, so the bar tones don't report a distance from the
    // ideal as the card tones do.
    EXPECT_EQ(std::vector<Tone>({view.bars[0].tone, view.bars[1].tone, view.bars[2].tone}),
              std::vector<Tone>({Tone::info, Tone::warning, Tone::success}));
    EXPECT_EQ(view.cards[1].idealLabel, "Ideal: ~50%");
    // Acts 0 and 4 both count as unassigned, and both give a row without an act below.
    EXPECT_EQ(view.unassigned, "2 unassigned");

    std::vector<std::string> rows;
    for (const auto& row : view.rows)
        rows.push_back(row.chapterId + " " + row.title + " " + row.words + " " +
                       (row.act ? std::to_string(*row.act) : "-"));
    EXPECT_EQ(rows, (std::vector<std::string>{"c0 Chapter 1 1,204w 1", "c1 Chapter 2 3,000w 2", "c2 Chapter 3 50w -",
                                              "c3 Chapter 4 746w 2", "c4 Chapter 5 0w -"}));

    const std::vector<std::pair<double, std::string>> markers = {
        {0.12, "Inciting incident"}, {0.25, "Act I break"}, {0.5, "Midpoint"}, {0.75, "Act II break"}, {0.88, "Climax"}};
    for (size_t i = 0; i < markers.size(); ++i) {
        // Exact equality of doubles needs the view to hold these very values, not sums that may
        // round differently.
        EXPECT_EQ(view.markers[i].fraction, markers[i].first);
        EXPECT_EQ(view.markers[i].label, markers[i].second);
    }
    // With nothing unassigned there is no text at all, rather than a count of zero.
    EXPECT_FALSE(view_of({{1, 5}}).unassigned);
}

TEST(MatrixActsTest, UnknownBook) {
    auto library = store::open_library(":memory:");
    EXPECT_EQ(testing::failure([&] { act_structure(*library, "gone"); }), "That book isn't in your library anymore.");
}

TEST(MatrixActsTest, ItsFiguresTakeTheInterfaceDigits) {
    localization::set_language("ar");
    // The extra chapter has no words, so the shares stay 39, 36 and 25 while the unassigned text
    // gets a figure to convert. The view is built before English returns, because its strings take
    // their digits at that moment.
    const ThreeActs view = view_of({{1, 39}, {2, 36}, {3, 25}, {0, 0}});
    localization::set_language("en");
    EXPECT_EQ(cards(view), (std::vector<std::string>{"ACT\u0661 \u0663\u0669% +\u0661\u0664% vs ideal (warning)",
                                                     "ACT\u0662 \u0663\u0666% -\u0661\u0664% vs ideal (info)",
                                                     "ACT\u0663 \u0662\u0665%"}));
    EXPECT_EQ(view.cards[1].idealLabel, "Ideal: ~\u0665\u0660%");
    EXPECT_EQ(view.bars[0].legend, "(\u0663\u0669w \u00b7 \u0661 ch)");
    EXPECT_EQ(view.unassigned, "\u0661 unassigned");
}

}  // namespace
}  // namespace quenbar::matrix
