// The whole-manuscript scan through the app's bindings: preparation, the steps to the end,
// and a scan that stays usable after it was passed to the save.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryAiScanTest : public LibraryFixture {};

TEST_F(LibraryAiScanTest, AScanRunsToItsEndAndIsSaved) {
    try {
        library->aiScanPrepare("any", "outline:worldbuilding", "ctx", false);
        ADD_FAILURE();
    } catch (const CoreError& e) {
        EXPECT_EQ(e.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(e.what(), "This report does not offer a full manuscript scan.");
    }

    const ProjectSummary book = library->libraryCreateProject("Scan");
    library->librarySaveText(library->libraryChapterRows(book.id).front().id, "Mara has grey eyes.");
    bindings::FullAiReport scan = library->aiScanPrepare(book.id, "analysis:ai-continuity", "ctx", false);
    try {
        library->aiScanSaveState(scan);
        ADD_FAILURE();
    } catch (const CoreError& e) {
        EXPECT_STREQ(e.what(), "Finish the full scan before saving it.");
    }
    const auto step = scan.nextStep();
    ASSERT_TRUE(step);
    EXPECT_EQ(step->totalPassages, 1u);
    EXPECT_TRUE(step->prompt.jsonOutput);
    scan.acceptReply(R"({"facts":[{"subject":"Mara","aspect":"eyes","quote":"Mara has grey eyes."}]})");
    // One fact about one subject: nothing to compare, and the result is written.
    EXPECT_FALSE(scan.nextStep());
    // A result without findings has nothing to anchor and is stored as it is, twice alike.
    EXPECT_EQ(library->aiScanSaveState(scan).response, library->aiScanSaveState(scan).response);
    const SavedFullAiReport saved = library->aiScanSaveState(scan);
    EXPECT_EQ(saved.response,
              R"({"issues":[],"summary":"No contradictions with matching source passages were found."})");
    EXPECT_FALSE(scan.nextStep());
}

}  // namespace
}  // namespace quenbar
