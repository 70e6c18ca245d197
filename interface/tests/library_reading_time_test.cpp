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

TEST(ReadingTime, StaysEnglishInTheInterfaceDigits) {
    const struct {
        uint64_t words;
        const char* label;
    } cases[] = {
        {0, "~\u0660 min read"}, {251, "~\u0662 min read"}, {250000, "~\u0661\u0660\u0660\u0660 min read"},
    };
    bindings::setInterfaceLanguage("ar");
    for (const auto& c : cases) EXPECT_EQ(bindings::readingTimeLabel(c.words), c.label) << c.words;
    bindings::setInterfaceLanguage("en");
    EXPECT_EQ(bindings::readingTimeLabel(250000), "~1000 min read");
}

}  // namespace
}  // namespace quenbar
