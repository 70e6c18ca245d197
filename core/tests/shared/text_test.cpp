#include <gtest/gtest.h>

#include "shared/text.h"
#include "shared/time_util.h"

namespace quenbar {
namespace {

TEST(TextTest, FirstCharsCountsCharactersNotBytes) {
    EXPECT_EQ(text::first_chars("abc", 10), "abc");
    EXPECT_EQ(text::first_chars("abc", 0), "");
    EXPECT_EQ(text::first_chars("\U0001F600\U0001F601\U0001F602", 2), "\U0001F600\U0001F601");
    EXPECT_EQ(text::first_chars("é", 1), "é");
}

TEST(TextTest, RepairAndLowerCase) {
    EXPECT_EQ(text::repair_utf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(text::to_lower("C:/ÜBER/İ"), "c:/über/i̇");
}

TEST(TimeUtilTest, LocalDateFollowsTheTimeZone) {
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    const std::tuple<const char*, int64_t, const char*> cases[] = {
        {"UTC", 0, "1970-01-01"},           {"UTC", -1, "1969-12-31"},
        {"Asia/Tokyo", 0, "1970-01-01"},    {"America/New_York", 0, "1969-12-31"},
        {"UTC", 1766318400000, "2025-12-21"}, {"Pacific/Kiritimati", 1766318400000, "2025-12-22"},
    };
    for (const auto& [zone, ms, date] : cases) {
        setenv("TZ", zone, 1);
        tzset();
        EXPECT_EQ(time_util::local_date(ms), date) << zone << " " << ms;
    }
    if (saved) setenv("TZ", previous.c_str(), 1); else unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace quenbar
