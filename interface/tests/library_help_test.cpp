// The help entries as the app receives them, through the real shared library.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Checks the texts and flags behind the help screens. Most calls are free functions that need no
// library; the exception is the mark for a tour already seen, which is stored and read through it.
// The guide's slides are compared as lists, so their order counts too.
class LibraryHelpTest : public LibraryFixture {};

TEST_F(LibraryHelpTest, TourProgressSeenFlagAndDrafts) {
    // A tour is offered when the screen is ready, the tour has steps and it has not been seen.
    // Each of the last three rows breaks one of these conditions.
    const struct {
        bool ready, hasSteps, seen, offered;
    } cases[] = {{true, true, false, true},  {true, true, true, false}, {true, false, false, false},
                 {false, true, false, false}};
    for (const auto& c : cases) EXPECT_EQ(bindings::helpTourProgress(c.ready, c.hasSteps, c.seen), c.offered);

    EXPECT_EQ(bindings::helpTourSteps(WriterTour::write).size(), 18u);
    // The mark is read before and after, since a flag that was set from the start would make the
    // second check meaningless.
    EXPECT_FALSE(library->guideTourSeen(WriterTour::write));
    library->guideMarkTourSeen(WriterTour::write);
    EXPECT_TRUE(library->guideTourSeen(WriterTour::write));

    try {
        // A message of spaces counts as empty and is refused.
        bindings::helpSupportEmail("   ", SupportTopic::anIdea, std::nullopt);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "Write a message first.");
    }
    EXPECT_EQ(bindings::helpScreenKind("write"), WriterTour::write);
    EXPECT_EQ(bindings::helpReleaseNotes()->version, "0.1.0");
}

TEST_F(LibraryHelpTest, AboutVersionAndEditorialDeskTour) {
    EXPECT_EQ(bindings::aboutInfo(), "0.1.0");
    // Joins each step's id and anchor as "id@anchor", so one comparison covers both values and the
    // order of the steps.
    const auto ids = [](const std::vector<TourStep>& steps) {
        std::vector<std::string> out;
        for (const auto& step : steps) out.push_back(step.id + "@" + step.anchor);
        return out;
    };
    EXPECT_EQ(ids(bindings::helpGuideSlides(false)),
              (std::vector<std::string>{"start@editor-new-review", "library@editor-manuscripts"}));
    // The flag selects a different list of slides, not a longer one: none of the first two appear
    // here.
    EXPECT_EQ(ids(bindings::helpGuideSlides(true)),
              (std::vector<std::string>{"read@editor-read", "tools@editor-tools", "workflows@editor-workflows",
                                        "layout@editor-layout", "findings@editor-findings", "share@editor-handoff"}));
    EXPECT_EQ(bindings::helpGuideSlides(true).back().title, "Client handoff");
}

}  // namespace
}  // namespace quenbar
