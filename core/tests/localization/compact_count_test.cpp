#include "localization/compact_count.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "localization/localization.h"

namespace quenbar::localization {
namespace {

struct Case {
    uint64_t count;
    const char* english;
    const char* german;
};

// Remainder 250 is its own rule; every other count rounds the double's exact value.
const Case cases[] = {
    {0, "0", "0"},
    {999, "999", "999"},
    {1000, "1.0k", "1,0k"},
    {1049, "1.0k", "1,0k"},
    {1050, "1.1k", "1,1k"},    // 1.05 is stored a little above
    {1150, "1.1k", "1,1k"},    // 1.15 is stored a little below
    {1250, "1.3k", "1,3k"},
    {12250, "12.3k", "12,3k"},
    {1000250, "1000.3k", "1000,3k"},
    {1500, "1.5k", "1,5k"},
    {2750, "2.8k", "2,8k"},    // an exact tie, to the even digit
    {12340, "12.3k", "12,3k"},
    {999950, "1000.0k", "1000,0k"},
    {UINT64_MAX, "18446744073709552.0k", "18446744073709552,0k"},
};

class CompactCountTest : public ::testing::Test {
protected:
    void TearDown() override { set_language("en"); }

    static void expect_table() {
        for (const Case& c : cases) {
            set_language("en");
            EXPECT_EQ(compact_count(c.count), c.english) << c.count;
            set_language("de");
            EXPECT_EQ(compact_count(c.count), c.german) << c.count;
        }
    }
};

TEST_F(CompactCountTest, RoundsAndLocalizesEachCount) { expect_table(); }

// The C library's numeric locale must not leak into the text: under a comma-decimal
// locale 1,500 once came out as "1,5k" before localisation and "1k5k" after it.
TEST_F(CompactCountTest, IgnoresTheProcessNumericLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    expect_table();
    std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace quenbar::localization
