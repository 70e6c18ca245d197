// The status bar's reading time, through the real shared library.

#include <gtest/gtest.h>

#include <limits>

#include "quenbar/bindings.h"

namespace quenbar {
namespace {

TEST(ReadingTime, EveryStartedMinuteCounts) {
    const struct {
        uint64_t words;
        const char* label;
    } cases[] = {
        {0, "~0 min read"},   {1, "~1 min read"},   {250, "~1 min read"},
        {251, "~2 min read"}, {500, "~2 min read"}, {std::numeric_limits<uint64_t>::max(), "~73786976294838207 min read"},
    };
    for (const auto& c : cases) EXPECT_EQ(bindings::readingTimeLabel(c.words), c.label) << c.words;
}

}  // namespace
}  // namespace quenbar
