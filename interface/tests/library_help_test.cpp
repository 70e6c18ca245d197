// The help entries as the app receives them, through the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryHelpTest : public LibraryFixture {};

TEST_F(LibraryHelpTest, TourProgressSeenFlagAndDrafts) {
    const struct {
        bool ready, hasSteps, seen, offered;
    } cases[] = {{true, true, false, true},  {true, true, true, false}, {true, false, false, false},
                 {false, true, false, false}};
    for (const auto& c : cases) EXPECT_EQ(bindings::helpTourProgress(c.ready, c.hasSteps, c.seen), c.offered);

    EXPECT_EQ(bindings::helpTourSteps(WriterTour::write).size(), 18u);
    EXPECT_FALSE(library->guideTourSeen(WriterTour::write));
    library->guideMarkTourSeen(WriterTour::write);
    EXPECT_TRUE(library->guideTourSeen(WriterTour::write));

    try {
        bindings::helpSupportEmail("   ", SupportTopic::anIdea, std::nullopt);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "Write a message first.");
    }
    EXPECT_EQ(bindings::helpScreenKind("write"), WriterTour::write);
    EXPECT_EQ(bindings::helpReleaseNotes()->version, "0.1.0");
}

}  // namespace
}  // namespace quenbar
