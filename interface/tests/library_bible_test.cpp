// The story bible, its mentions and the count tables through the app's bindings
// over the real shared library.

#include <gtest/gtest.h>

#include <fstream>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

class LibraryBibleTest : public LibraryFixture {};

// One entry is followed from creation to deletion. The steps build on each other: the mentions and
// counts in the middle rely on the saved sentence and on the new name both being in place.
TEST_F(LibraryBibleTest, EntriesAcrossTheInterface) {
    const ProjectSummary book = library->libraryCreateProject("A Study");
    const std::string chapter = library->libraryChapterRows(book.id).front().id;
    library->librarySaveText(chapter, "Sonie Vance smiled at the brass compass.");

    ASSERT_EQ(bindings::bibleEntryGroups().size(), 5u);
    const BibleEntry created = library->bibleCreateEntry(book.id, EntryType::character);
    EXPECT_EQ(created.name, "New Character");
    EXPECT_EQ(created.fields.size(), 10u);
    library->bibleRenameEntry(created.id, "Sonie Vance");
    // "role" is not one of the type's own fields, so it lands among the other fields with its key
    // as the label.
    const BibleEntry filled = library->bibleSetData(created.id, {{"role", "engineer"}});
    ASSERT_EQ(filled.otherFields.size(), 1u);
    EXPECT_EQ(filled.otherFields[0].info.label, "role");
    EXPECT_EQ(library->bibleById(created.id).name, "Sonie Vance");

    // The query matches the value "engineer" set above, not the name, and ignores case.
    const BibleList list = library->bibleContents(book.id, std::nullopt, "ENGINEER");
    ASSERT_EQ(list.groups.at(0).rows.size(), 1u);
    EXPECT_EQ(library->bibleEntryCards(book.id, "").rows.at(0).typeLabel, "Character");
    EXPECT_EQ(library->bibleInText(book.id, "Vance")->entryId, created.id);
    // One word of the name is enough to find the entry, but a piece of a word is not.
    EXPECT_FALSE(library->bibleInText(book.id, "Van"));
    EXPECT_EQ(library->bibleEntryMentions(created.id, std::nullopt).label, "Appears in 1 chapter");
    library->bibleSetFolded(book.id, true);
    // The fold state belongs to the book: it shows up even when the list is narrowed to another
    // entry type.
    EXPECT_TRUE(library->bibleContents(book.id, EntryType::item, "").folded);

    const HeatMap heat = library->countAppearances(book.id, std::nullopt);
    EXPECT_EQ(heat.rows.at(0).cells.at(0).count, 1u);
    EXPECT_EQ(library->countTableScreenTime(book.id, std::nullopt).rows.at(0).at(2), "1");
    // With one chapter there is nothing to balance, so the table carries a message. Its CSV text
    // can still be written.
    const CountTable lengths = library->countTableChapterLengths(book.id, std::nullopt);
    EXPECT_EQ(lengths.empty, "Need at least 2 chapters to balance lengths.");
    const auto path = folder / "lengths.csv";
    library->countTableWriteCsv(lengths, path.string());
    // Binary mode keeps the line ends as they are, so the file is compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), lengths.csv);
    EXPECT_EQ(library->outlineDockScenes(book.id, "").rows.size(), 1u);

    library->bibleDeleteEntry(created.id);
    try {
        library->bibleById(created.id);
        FAIL() << "read a deleted entry";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::NotFound);
        EXPECT_STREQ(error.what(), "That entry isn't in the story bible anymore.");
    }
    try {
        // The refusal is for the leading underscores; the entry itself is created without trouble
        // first.
        library->bibleRenameEntry(library->bibleCreateEntry(book.id, EntryType::item).id, "__x");
        FAIL() << "took a reserved name";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
    }
}

}  // namespace
}  // namespace quenbar
