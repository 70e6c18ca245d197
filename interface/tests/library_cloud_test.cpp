// Online book copies through the app's bindings over the real shared library: a
// snapshot applied in a second library, its link, a copy pulled, and the removal.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryCloudTest : public LibraryFixture {};

TEST_F(LibraryCloudTest, ASnapshotTravelsToAnotherLibraryAndBack) {
    const ProjectSummary book = library->libraryCreateProject("Dune");
    const std::optional<CloudSnapshot> snapshot = library->cloudLocalSnapshot(book.id);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(library->cloudLocalSnapshot("missing"));
    library->cloudAcknowledgeUpload("acct", book.id, std::nullopt, "r1", snapshot->fingerprint);

    bindings::BookLibrary other((folder / "other.sqlite").string());
    // No fingerprint is given, as this library does not hold the book yet.
    other.cloudApplyBook("acct", "r1", std::nullopt, snapshot->document, false);
    const std::vector<CloudBookLink> links = other.cloudLinks("acct");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].projectId, book.id);
    // Equal fingerprints show that the book arrived with the same content it left with.
    EXPECT_EQ(links[0].fingerprint, snapshot->fingerprint);
    EXPECT_TRUE(links[0].exists);

    try {
        // The made-up fingerprint stands for a local state that is not the present one, so the
        // download is refused and does not overwrite the book.
        other.cloudApplyBook("acct", "r2", std::string(64, 'f'), snapshot->document, false);
        FAIL() << "a stale download was applied";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "The local book changed during sync. Both versions have been kept.");
    }

    const std::string version = other.cloudDataVersion();
    // A pulled copy gets an id of its own and no link to the account, so the number of links stays
    // at one.
    const std::string copy = other.cloudPullBook(snapshot->document);
    EXPECT_NE(copy, book.id);
    EXPECT_NE(other.cloudDataVersion(), version);
    EXPECT_EQ(other.cloudLinks("acct").size(), 1u);

    // Removal takes the linked book and its link together, while the pulled copy, now a separate
    // book, remains.
    other.cloudRemoveBook("acct", book.id, "r1", true);
    EXPECT_TRUE(other.cloudLinks("acct").empty());
    EXPECT_FALSE(other.cloudLocalSnapshot(book.id));
    EXPECT_TRUE(other.cloudLocalSnapshot(copy));
}

}  // namespace
}  // namespace quenbar
