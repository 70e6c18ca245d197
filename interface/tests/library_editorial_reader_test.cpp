// The reader of a client manuscript through the app's bindings: a chapter with its
// marks, a backwards selection, find across chapters and the reading position.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Opens a two-chapter manuscript as a reader would and checks that places in its text agree from
// call to call. A finding made from a quote comes back as a highlight, and a selection yields a
// quote and occurrence that lead back to the same spans. Positions are a paragraph index with
// character offsets, and the chapter ids come from the review header.
class LibraryEditorialReaderTest : public LibraryFixture {};

TEST_F(LibraryEditorialReaderTest, ReadSelectFindAndComeBack) {
    ManuscriptIntake intake;
    intake.title = "Client Novel";
    intake.consent = true;
    const std::string book = library->editorialIntakeCreate(
        intake, {{"One", "<p>The harbour was grey.</p><p>Grey gulls.</p>"}, {"Two", "<p>A grey door.</p>"}});
    const auto chapters = library->editorialReviewHeader(book).chapters;
    const std::string one = chapters.at(0).id, two = chapters.at(1).id;
    const FindingDetail finding = library->editorialFindingCreate(book, ManualFinding{"Grey", "Colour.", one, "was grey"});

    const ReaderChapter chapter = library->editorialTextOpen(book, one);
    EXPECT_EQ(chapter.nextId, two);
    ASSERT_EQ(chapter.highlights.size(), 1u);
    EXPECT_EQ(chapter.highlights[0].findingId, finding.id);
    // Paragraph 0, characters 12 up to but not including 20: "The harbour " takes the first 12 and
    // "was grey" the next 8.
    EXPECT_EQ(chapter.highlights[0].spans, (std::vector<TextSpan>{{0, 12, 20}}));

    // The later end first: the core puts the two in order.
    const auto passage = library->editorialTextSelect(book, one, TextRange{1, 4}, TextRange{0, 16});
    // The passage runs from offset 16 of paragraph 0 to offset 4 of paragraph 1. "grey." and
    // "Grey" are joined by one space in the quote, while locating it gives one span per paragraph.
    ASSERT_TRUE(passage);
    EXPECT_EQ(passage->quote, "grey. Grey");
    EXPECT_EQ(library->editorialTextLocateEvidence(book, one, passage->quote, passage->occurrence),
              (std::vector<TextSpan>{{0, 16, 21}, {1, 0, 4}}));
    // Characters 3 to 4 hold just the space after "The", and a selection without words gives no
    // passage.
    EXPECT_FALSE(library->editorialTextSelect(book, one, TextRange{0, 3}, TextRange{0, 4}));

    const ManuscriptSearchResults found = library->editorialTextSearch(book, "grey", false, true);
    EXPECT_EQ(found.countLabel, "3 matches");
    ASSERT_EQ(found.hits.size(), 3u);
    EXPECT_EQ(found.hits[1].quote, "Grey");
    // The context before a hit reaches back into the previous paragraph, again joined by a space.
    EXPECT_EQ(found.hits[1].before, "The harbour was grey. ");
    EXPECT_EQ(found.hits[2].chapterTitle, "Two");

    // A manuscript has no reading state until a position is set.
    EXPECT_FALSE(library->editorialTextReadingState(book));
    library->editorialTextSetPosition(book, ReadingPosition{two, 42});
    EXPECT_EQ(library->editorialTextReadingState(book), (ReadingPosition{two, 42}));
    try {
        library->editorialTextSetPosition("none", ReadingPosition{two, 0});
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_STREQ(error.what(), "Manuscript not found.");
    }
}

}  // namespace
}  // namespace quenbar
