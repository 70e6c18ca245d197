// The starter offers, their snooze and typewriter mode through the app's bindings
// over the real shared library.

#include <gtest/gtest.h>

#include <limits>

#include "../../core/tests/support/temp_dir.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

using testing::sqlite3_cli;
using testing::TempDir;

// Checks stored preferences from both sides: values set through the bindings are read raw from the
// database, and values written raw are read through the bindings. Each test gets its own database,
// so an untouched setting shows its default. The due check at the end needs no database, since it
// works from its arguments alone.
class LibraryPreferencesTest : public ::testing::Test {
protected:
    TempDir dir;
    // The order of these members matters: path is built from dir, and library opens path. They are
    // destroyed in reverse, so the library closes while dir still stands.
    std::string path = dir.file("library.sqlite");
    bindings::BookLibrary library{path};

    // Goes round the bindings with the sqlite3 command line, so the stored text itself is checked.
    // A value found ends in a newline; a missing row gives an empty string.
    std::string stored(const std::string& key) {
        return sqlite3_cli(path, "SELECT value FROM app_setting WHERE key = '" + key + "'");
    }
};

TEST_F(LibraryPreferencesTest, SnoozingAndTurningTheStartersOffAreStored) {
    EXPECT_EQ(library.stuckState(), (StuckNudgeSettings{false, 0}));

    library.stuckSnooze(1'700'000'000'000);
    // The snooze lasts two hours: 1700000000000 plus 7200000 milliseconds.
    EXPECT_EQ(stored("stuck.snoozed_until"), "1700007200000\n");
    EXPECT_EQ(library.stuckState(), (StuckNudgeSettings{false, 1'700'007'200'000}));
    // Two hours more would overflow int64_t here, so the end is held at the largest value.
    library.stuckSnooze(std::numeric_limits<int64_t>::max() - 1);
    EXPECT_EQ(library.stuckState().snoozedUntilMs, std::numeric_limits<int64_t>::max());

    library.stuckSetOff(true);
    EXPECT_EQ(stored("stuck.off"), "1\n");
    EXPECT_TRUE(library.stuckState().off);
    // On again, an old snooze no longer holds the offers back.
    library.stuckSetOff(false);
    EXPECT_EQ(library.stuckState(), (StuckNudgeSettings{false, 0}));
    // Output without even a newline means the row is gone, not that its value is empty.
    EXPECT_EQ(stored("stuck.snoozed_until"), "");
}

TEST_F(LibraryPreferencesTest, TypewriterModeIsStoredAsOneOrZero) {
    EXPECT_FALSE(library.progressTypewriter());
    library.progressSetTypewriter(true);
    EXPECT_EQ(stored("writing.typewriter"), "1\n");
    EXPECT_TRUE(library.progressTypewriter());
    library.progressSetTypewriter(false);
    // Off is written as 0; the row is kept.
    EXPECT_EQ(stored("writing.typewriter"), "0\n");
    EXPECT_FALSE(library.progressTypewriter());
}

TEST_F(LibraryPreferencesTest, AStoredStateOfAnotherHandIsReadByTheSameRules) {
    // None of these values is a form the bindings write, so each reads as its default. The doubled
    // quote is SQL's way to put one quote in a string. The library is already open when the rows
    // go in, so the state has to be read when asked for.
    sqlite3_cli(path, "INSERT INTO app_setting(key, value) VALUES ('stuck.off', 'yes'), "
                      "('stuck.snoozed_until', '12 o''clock'), ('writing.typewriter', 'true')");
    EXPECT_EQ(library.stuckState(), (StuckNudgeSettings{false, 0}));
    EXPECT_FALSE(library.progressTypewriter());
}

TEST(StuckNudgeDueTest, DueOnlyWhenEveryConditionHolds) {
    const int64_t until = 1'700'000'000'000;
    // Each row that isn't due breaks one condition of the first row. The last takes the smallest
    // clock value, where subtracting until would overflow, so the times have to be compared
    // directly.
    const struct {
        int64_t now;
        bool off, wrote, visible, due;
    } cases[] = {
        {until, false, true, true, true},          // at the very millisecond the snooze ends
        {until - 1, false, true, true, false},     // a millisecond before
        {until + 600'000, false, true, true, true},
        {until, true, true, true, false},          // turned off
        {until, false, false, true, false},        // nothing written since the last offer
        {until, false, true, false, false},        // window out of sight
        {std::numeric_limits<int64_t>::min(), false, true, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bindings::stuckNudgeDue(c.now, StuckNudgeSettings{c.off, until}, c.wrote, c.visible), c.due)
            << c.now << " off " << c.off << " wrote " << c.wrote << " visible " << c.visible;
    EXPECT_EQ(bindings::stuckNudgeQuietMs(), 600'000u);
}

}  // namespace
}  // namespace quenbar
