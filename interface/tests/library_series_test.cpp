// Series through the app's bindings over the real shared library: the list, the order,
// the page, and a continuity request whose reply is read against its own books.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibrarySeriesTest : public LibraryFixture {};

TEST_F(LibrarySeriesTest, OrderPageAndContinuityRoundTrip) {
    EXPECT_TRUE(library->seriesTab().empty);
    const SeriesCard created = library->seriesCreate("Saga", "");
    std::vector<std::string> ids;
    for (const char* title : {"Dawn", "Dusk", "Night"}) {
        const ProjectSummary book = library->libraryCreateProject(title);
        library->seriesAddBook(created.id, book.id);
        library->chapterSetSummary(library->libraryChapterRows(book.id).front().id,
                                   std::string("Anna's eyes are ") + (ids.empty() ? "green." : "blue."));
        ids.push_back(book.id);
    }
    const SeriesCard reordered = library->seriesReorder(created.id, {ids[2], ids[0], ids[1]});
    EXPECT_EQ(reordered.books[0].id, ids[2]);
    EXPECT_EQ(reordered.books[2].number, "#3");
    try {
        library->seriesReorder(created.id, {});
        ADD_FAILURE() << "an empty order was taken";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
    }

    const SeriesPage page = library->seriesShow(created.id);
    EXPECT_EQ(page.booksHeading, "3 books in this series");
    ASSERT_EQ(page.tabs.size(), 4u);
    EXPECT_EQ(page.tabs[2].tab, SeriesPageTab::timeline);
    EXPECT_EQ(page.tabs[2].label, "Timeline (3)");

    const SeriesReviewRequest request = library->seriesVerifyRequest(created.id);
    ASSERT_EQ(request.books.size(), 3u);
    EXPECT_EQ(request.books[1].title, "Dawn");
    const SeriesReviewResult result = bindings::seriesReviewParse(
        request.books, R"({"issues":[{"type":"character","severity":"medium","description":"Eyes",)"
                       R"("evidence":[{"book":"Book 2","quote":"eyes are green"},)"
                       R"({"book":"Book 3","quote":"eyes are blue"}]}],"summary":"One clash."})");
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].sources[0].bookId, ids[0]);
    EXPECT_EQ(result.findings[0].sources[1].title, "Dusk");

    library->seriesDelete(created.id);
    EXPECT_TRUE(library->seriesTab().empty);
}

}  // namespace
}  // namespace quenbar
