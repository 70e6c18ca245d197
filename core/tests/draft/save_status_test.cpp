/*
 * Checks the short text shown for a save status, which for a saved draft depends on the time since
 * the last save, in milliseconds.
 */
#include <gtest/gtest.h>

#include <limits>

#include "draft/save_status.h"

namespace quenbar::stats {
namespace {

TEST(SaveStatusText, FollowsTheAgeOfTheLastSave) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // The steps are at 10,000 and 60,000 ms, and fractions are dropped: an age of 9,999 is still
    // "just now" and 59,999 gives 59s. From min to max the age doesn't fit in an int64_t and is
    // held at its maximum, and 9223372036854775807 / 60000 gives the 153722867280912 minutes.
    const struct {
        SaveStatus status;
        std::optional<int64_t> last;
        int64_t now;
        const char* text;
    } cases[] = {
        {SaveStatus::saving, 0, 0, "Saving\u2026"},
        {SaveStatus::failed, 0, 0, "Not saved"},
        {SaveStatus::saved, std::nullopt, 5, "Saved"},
        {SaveStatus::saved, 1000, 10999, "Saved just now"},
        {SaveStatus::saved, 5000, 1000, "Saved just now"},  // a clock that went back
        {SaveStatus::saved, 0, 10000, "Saved 10s ago"},
        {SaveStatus::saved, 0, 59999, "Saved 59s ago"},
        {SaveStatus::saved, 0, 60000, "Saved 1m ago"},
        {SaveStatus::saved, 0, 7'200'000, "Saved 120m ago"},
        {SaveStatus::saved, min, max, "Saved 153722867280912m ago"},
        {SaveStatus::saved, max, min, "Saved just now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(save_status_text(c.status, c.last, c.now), c.text) << c.now << " " << c.last.value_or(-1);
}

}  // namespace
}  // namespace quenbar::stats
