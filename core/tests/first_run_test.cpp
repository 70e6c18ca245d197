/*
 * Checks the pure text conversions behind the first-run questions: the keys that answers are
 * stored under, and the parsing of support keys and daily goals. No library is opened. Unknown
 * support keys throw, while a goal that can't be read gives nullopt.
 */
#include <gtest/gtest.h>

#include "first_run.h"

namespace quenbar::first_run {
namespace {

TEST(FirstRunKeysTest, EveryCaseHasItsStoredKey) {
    EXPECT_EQ(writer_type_value(WriterType::professional), "professional");
    EXPECT_EQ(writer_type_value(WriterType::other), "other");
    EXPECT_EQ(writing_process_value(WritingProcess::pantser), "pantser");
    EXPECT_EQ(writing_process_value(WritingProcess::both), "both");
    EXPECT_EQ(checklist_step_key(ChecklistStepId::createProject), "create_project");
    EXPECT_EQ(checklist_step_key(ChecklistStepId::writeChapter), "write_chapter");
    EXPECT_EQ(checklist_step_key(ChecklistStepId::setWordGoal), "set_word_goal");
    EXPECT_EQ(book_phase_key(BookPhase::new_), "new");
    EXPECT_EQ(book_phase_key(BookPhase::finished), "finished");
}

TEST(FirstRunKeysTest, SupportKeysMatchExactly) {
    for (SupportWanted support : {SupportWanted::improve, SupportWanted::draft, SupportWanted::organize,
                                  SupportWanted::analyze}) {
        const char* key = support == SupportWanted::improve    ? "improve"
                          : support == SupportWanted::draft    ? "draft"
                          : support == SupportWanted::organize ? "organize"
                                                               : "analyze";
        EXPECT_EQ(support_from_key(key), support);
    }
    // Matching is exact, so a capital letter or a space at the end is refused. The message has to
    // list the accepted keys.
    for (const char* key : {"Improve", "improve ", ""}) {
        try {
            support_from_key(key);
            ADD_FAILURE() << key;
        } catch (const CoreError& error) {
            EXPECT_NE(error.message().find("improve, draft, organize, analyze"), std::string::npos);
        }
    }
}

TEST(FirstRunKeysTest, OnlyTheDefaultGoalIsNotCustom) {
    EXPECT_FALSE(goal_is_custom("1000"));
    // The stored text is compared, not its number: 01000 equals 1000 in value but still counts as
    // custom.
    for (const char* stored : {"01000", "1000 ", "", "500"}) EXPECT_TRUE(goal_is_custom(stored)) << stored;
}

TEST(FirstRunKeysTest, DailyGoalTexts) {
    // One leading plus is accepted, but spaces and a minus are not. The largest goal is
    // 4294967295, the top of uint32_t; one more gives nullopt instead of wrapping round to 0.
    const std::vector<std::pair<std::string, std::optional<uint32_t>>> cases{
        {"+500", 500},         {"0", 0},          {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
        {"-5", std::nullopt},  {"5 ", std::nullopt}, {"", std::nullopt},        {"+", std::nullopt},
        {"++5", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, goal] : cases) EXPECT_EQ(parse_daily_goal(text), goal) << text;
}

}  // namespace
}  // namespace quenbar::first_run
