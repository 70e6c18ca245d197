/*
 * Checks that the sprint chip and goal panel texts follow the interface language, using Arabic.
 * The language is a global setting, so the texts are built into a table while it is "ar" and
 * compared once it is back to "en".
 */
#include "progress/sprint_texts.h"

#include <gtest/gtest.h>

#include "localization/localization.h"

namespace quenbar::stats {
namespace {

// The sprint chip sits among the draft's Arabic texts: its words are translated and
// its clock and counts take the interface language's digits.
TEST(SprintChipArabicTest, ChipTakesTheInterfaceLanguage) {
    const int64_t start = 1'000'000;
    const Sprint running{{1500, 500}, std::string("book"), 1000, start, 0, std::nullopt, std::nullopt};
    // 605 of the 1500 seconds are used, leaving 895, or 14:55; 1120 - 1000 words give +120.
    const int64_t at = start + 605'000;
    Sprint stopped = running;
    // Stopped well before the planned end, yet the chip must show the done text instead of the
    // remaining time.
    stopped.stoppedAtMs = at;
    localization::set_language("ar");
    const struct {
        const char* name;
        std::string label, expected;
    } cases[] = {
        {"idle", sprint_progress_text(std::nullopt, 0, at).chipLabel, "\u062C\u0648\u0644\u0629"},
        {"idle clock", sprint_progress_text(std::nullopt, 0, at).clock, "\u0660\u0660:\u0660\u0660"},
        {"running", sprint_progress_text(running, 1120, at).chipLabel,
         "\u0661\u0664:\u0665\u0665 +\u0661\u0662\u0660w"},
        {"done", sprint_progress_text(stopped, 1000, at).chipLabel, "\u062A\u0645!"},
        {"goal", sprint_progress_text(running, 1120, at).goalLabel, "+\u0661\u0662\u0660w / \u0665\u0660\u0660 goal"},
        {"length choice", session_chip_text().durations.front().label, "\u0665m"},
        {"panel clock", sprint_goal_text(std::nullopt, {1500, 500}, 0, at).clock, "\u0662\u0665:\u0660\u0660"},
    };
    // Put back before the checks so that later tests in this process get English.
    localization::set_language("en");
    for (const auto& c : cases) EXPECT_EQ(c.label, c.expected) << c.name;
}

}  // namespace
}  // namespace quenbar::stats
