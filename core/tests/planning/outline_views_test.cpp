/*
 * Checks the two read-only views built from a book's outline cards: the timeline, which groups
 * cards by story date, and the subplot grid, which has a row for each tag and a cell for each
 * scene. Cards are created through the normal card operations, so dates and tags arrive in the
 * form those store, already trimmed. The group comparison is also tested directly with label
 * pairs.
 */
#include <gtest/gtest.h>

#include "planning/outline_board.h"
#include "planning/outline_views.h"
#include "store/library.h"

namespace quenbar::outline {
namespace {

class OutlineViewsTest : public ::testing::Test {
protected:
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    void SetUp() override {
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO project (id, title, created_at, updated_at) VALUES ('b', 'B', 1, 1)");
    }
    // A CardEdit carries one field, so the edits are applied one after another; when there are
    // some, the returned card shows the state after the last.
    OutlineCard card(const std::string& title, std::vector<CardEdit> edits = {}) {
        auto made = add_card(*library, "b");
        edit_card(*library, made.id, CardEdit{CardEdit::title{title}});
        for (const auto& edit : edits) made = edit_card(*library, made.id, edit);
        return made;
    }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const auto& group : timeline_view(*library, "b").groups) out.push_back(group.label);
        return out;
    }
};

TEST_F(OutlineViewsTest, ABookWithoutCardsHasEmptyStatesAndAnUnknownBookToo) {
    // A book that doesn't exist reads like one without cards instead of failing, so both ids share
    // the same expectations.
    for (const char* book : {"b", "nobody"}) {
        const auto timeline = timeline_view(*library, book);
        EXPECT_EQ(timeline.countLabel, "0 scenes");
        EXPECT_TRUE(timeline.groups.empty());
        EXPECT_EQ(timeline.empty, (EmptyState{"No outline cards yet", "Create scenes in the Outline view and assign "
                                                                      "story dates to arrange them on your timeline."}));
        const auto grid = board_view(*library, book);
        EXPECT_EQ(grid.summary, "0 threads across 0 scenes");
        EXPECT_TRUE(grid.scenes.empty() && grid.rows.empty());
        EXPECT_EQ(grid.empty, (EmptyState{"No outline cards yet", "Add scenes to your outline to track subplots."}));
    }
}

TEST_F(OutlineViewsTest, GroupsSortByLabelWithDigitRunsByValueAndUnscheduledLast) {
    card("none");
    // " Day 02 " is stored trimmed but remains a different label from "Day 2", so it gets its own
    // group. "day 2" is separate too, as the grouping respects case, while the two "Day 2" cards
    // share one group.
    for (const char* date : {"Day 10", "Day 2", " Day 02 ", "March", "April", "day 2", "Day 2"})
        card(date, {CardEdit{CardEdit::storyDate{date}}});
    // Runs of digits compare as numbers, which puts Day 2 before Day 10. The card without a date
    // comes last whatever its title.
    EXPECT_EQ(labels(), (std::vector<std::string>{"April", "Day 02", "Day 2", "day 2", "Day 10", "March",
                                                  "Unscheduled"}));
    const auto timeline = timeline_view(*library, "b");
    EXPECT_EQ(timeline.countLabel, "8 scenes");
    EXPECT_FALSE(timeline.empty);
    // Third in the order, after "April" and "Day 02".
    const auto& day2 = timeline.groups[2];
    EXPECT_TRUE(day2.scheduled);
    EXPECT_EQ(day2.countLabel, "2 scenes");
    ASSERT_EQ(day2.cards.size(), 2u);
    EXPECT_EQ(day2.cards[0].card.title, "Day 2");
    EXPECT_EQ(timeline.groups.back().cards[0].dateLabel, "Set date");
    EXPECT_FALSE(timeline.groups.back().scheduled);
    EXPECT_EQ(timeline.groups.back().countLabel, "1 scene");
}

TEST(OutlineGroupOrder, ComparesLikeTheWriterReadsThem) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    // Labels that are equal by number or by case still need a fixed order: "Day 02" goes before
    // "Day 2" and "A" before "a". The pair of 20 and 21 digits is larger than a 64-bit integer can
    // hold, so digit runs can't be compared by parsing them into one. É isn't treated as e, since
    // "Émile" doesn't come before "zed".
    const std::vector<Case> cases{
        {"Day 02", "Day 2", true},   {"Day 2", "Day 02", false}, {"Day 2", "Day 10", true},
        {"Day 9", "Day 0010", true}, {"Ch 1a", "Ch 1b", true},   {"A", "a", true},
        {"a", "A", false},           {"x", "xy", true},          {"99999999999999999999", "100000000000000000000", true},
        {"Émile", "zed", false},     {"ÉMILE", "émile", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timeline_group_order({.label = c.a, .scheduled = true}, {.label = c.b, .scheduled = true}), c.before)
            << c.a << " / " << c.b;
    // The scheduled flag outranks the label: A would precede Z by name, yet an unscheduled group
    // never precedes a scheduled one.
    EXPECT_FALSE(timeline_group_order({.label = "A", .scheduled = false}, {.label = "Z", .scheduled = true}));
}

TEST_F(OutlineViewsTest, ChipsAndSubplotRowsComeFromTheCardsFields) {
    const auto first = card("Arrival", {CardEdit{CardEdit::pov{"Watson"}}, CardEdit{CardEdit::location{"London"}},
                                        CardEdit{CardEdit::tags{{"war", "a"}}}});
    card("Quiet");
    card("Return", {CardEdit{CardEdit::tags{{"a", "B"}}}});
    const auto chips = timeline_view(*library, "b").groups[0].cards[0].chips;
    // Chips follow a fixed order of character, place and then tags, and the tags keep the order
    // they were entered in.
    EXPECT_EQ(chips, (std::vector<std::string>{"\U0001F464 Watson", "\U0001F4CD London", "#war", "#a"}));

    const auto grid = board_view(*library, "b");
    EXPECT_EQ(grid.summary, "3 threads across 3 scenes");
    EXPECT_FALSE(grid.empty);
    ASSERT_EQ(grid.rows.size(), 3u);
    // Rows are sorted with capitals first, so "B" precedes "a"; the timeline's case-blind order
    // isn't used here.
    EXPECT_EQ(grid.rows[0].tag, "B");
    EXPECT_EQ(grid.rows[1].tag, "a");
    // Cells follow the card order. Only the first and third cards carry "a", and a scene without
    // the tag has an empty tooltip in its place.
    EXPECT_EQ(grid.rows[1].cells, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(grid.rows[1].tooltips, (std::vector<std::string>{"a in Arrival", "", "a in Return"}));
    EXPECT_EQ(grid.rows[1].color, "#f97316");
    EXPECT_EQ(subplot_color("abc"), "#10b981");
    // Scene numbers are text and start at 1, so index 2 shows "3".
    EXPECT_EQ(grid.scenes[2], (SubplotScene{.number = "3", .title = "Return"}));
}

TEST_F(OutlineViewsTest, CardsWithoutTagsGiveNoRows) {
    card("Arrival");
    const auto grid = board_view(*library, "b");
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_EQ(grid.summary, "0 threads across 1 scene");
    // Cards without tags get a different hint from a book without cards, because here the scenes
    // exist and just the tags are wanting.
    EXPECT_EQ(grid.empty, (EmptyState{"No subplots tagged yet",
                                      "Add tags to scenes on your outline board to track their threads."}));
}

}  // namespace
}  // namespace quenbar::outline
