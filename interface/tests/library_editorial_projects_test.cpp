// Client manuscripts through the app's bindings: intake from a draft, the desk, the
// header and a second client version.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Takes one client manuscript from plain text to a second revision, with the id returned by the
// intake carried through every later call on the book. The review header supplies the chapter id
// that the comparison looks up, and the revision number handed to an import decides whether it is
// accepted. Steps build on each other, so their order matters.
class LibraryEditorialProjectsTest : public LibraryFixture {};

ManuscriptIntake intake(const std::string& title) {
    ManuscriptIntake value;
    value.title = title;
    value.consent = true;
    return value;
}

TEST_F(LibraryEditorialProjectsTest, IntakeDeskHeaderAndSecondVersion) {
    EXPECT_EQ(bindings::editorialServiceOptions().front(), "Continuity review");
    EXPECT_EQ(bindings::editorialReviewStatuses().at(2).label, "Awaiting client");

    bindings::ImportDraft draft =
        bindings::importLoadSource(ImportSource{ImportSource::text{"Chapter 1\nOne morning.\nChapter 2\nTwo nights.\n"}});
    // The draft is moved into the intake and must not be used after this call.
    const std::string book = library->editorialIntakeFromDraft(intake("Client Novel"), std::move(draft));
    EXPECT_TRUE(library->editorialProjectCheck(book));

    const Desk desk = library->editorialManuscriptDesk("client", std::nullopt);
    ASSERT_EQ(desk.rows.size(), 1u);
    EXPECT_EQ(desk.rows[0].projectId, book);
    EXPECT_EQ(desk.rows[0].statusLabel, "Intake");

    const ReviewHeader header = library->editorialReviewHeader(book);
    EXPECT_EQ(header.revision, 1u);
    ASSERT_EQ(header.chapters.size(), 2u);

    // The last argument is the revision the caller last saw. The header reported 1, so this import
    // is accepted and becomes version 2.
    const RevisionOutcome outcome = library->editorialVersionImport(
        book, RevisionImport{"", {{"Chapter 1", "<p>One morning.</p>"}, {"Chapter 2", "<p>Two long nights.</p>"}}}, 1);
    EXPECT_EQ(outcome.label, "Version 2");
    EXPECT_EQ(library->editorialVersions(book).size(), 2u);
    // The chapter id was read from the header before version 2 existed, yet it still finds the
    // chapter to compare.
    const auto chunks =
        library->editorialVersionCompareFindings(book, 2, header.chapters[1].id).chunks;
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[1].kind, DiffKind::added);

    try {
        // The same number 1 that passed above is out of date now that version 2 exists, so the
        // import is refused.
        library->editorialVersionImport(book, RevisionImport{"", {{"Only", "<p>x</p>"}}}, 1);
        FAIL();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "A newer revision already exists. Refresh before importing.");
    }
    // Surrounding spaces are trimmed from the brand, and the office reads the trimmed form back.
    EXPECT_EQ(library->editorialReviewSetBrand("  Acme "), "Acme");
    EXPECT_EQ(library->editorialOfficeBrand(), "Acme");
}

}  // namespace
}  // namespace quenbar
