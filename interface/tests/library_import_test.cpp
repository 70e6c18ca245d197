// Import and paste through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <fstream>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Drives import along two routes: free binding functions turn a text, a file or pasted blocks into
// values, and the fixture's library stores the result as a book. A draft is loaded first, may have
// chapters left out, and is then handed to the library; the one-step import goes from path to
// stored book in one call. Failures arrive as CoreError, and ADD_FAILURE after the call catches
// one that returns normally.
class LibraryImportTest : public LibraryFixture {};

TEST(ImportTextsBinding, KindsIntroAndDoneMessage) {
    const auto kinds = bindings::importSourceKinds();
    ASSERT_EQ(kinds.size(), 6u);
    // The position is part of the check: Markdown stays fifth of the six kinds, with .md ahead of
    // .markdown.
    EXPECT_EQ(kinds[4].label, "Markdown");
    EXPECT_EQ(kinds[4].extensions, (std::vector<std::string>{".md", ".markdown"}));
    EXPECT_EQ(bindings::importIntroTextShort(), ".docx, .odt, .epub, .rtf, .md, .txt");
    EXPECT_EQ(bindings::importDoneMessage(1), "Imported 1 chapter.");
    // Zero takes the plural, so the singular can't be chosen by asking for a count below two.
    EXPECT_EQ(bindings::importDoneMessage(0), "Imported 0 chapters.");
}

TEST_F(LibraryImportTest, ADraftIsReviewedAndMadeIntoABookTwice) {
    bindings::ImportDraft draft = bindings::importLoadSource(ImportSource{ImportSource::text{"Chapter 1\nOne.\nChapter 2\nTwo.\n"}});
    // Indexes count from zero, so this leaves out the chapter holding "Two." The draft itself
    // changes, which is why the book made from it below has one chapter.
    EXPECT_EQ(draft.leaveOutChapter(1).countLabel, "1 chapter");
    EXPECT_EQ(draft.chapters().at(0).html, "<p>One.</p>");
    const ImportResult first = library->importCreateBook(draft, NewBook{"Harbour", "en"});
    EXPECT_EQ(first.project.title, "Harbour");
    EXPECT_EQ(first.project.chapterCount, 1u);
    // The draft stays the app's after the call and makes a second book.
    EXPECT_NE(library->importCreateBook(draft, NewBook{"Harbour", "en"}).project.id, first.project.id);
    try {
        library->importCreateBook(draft, NewBook{"x", "no tag!"});
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "Invalid language tag");
    }
}

TEST_F(LibraryImportTest, OneStepFileImportAndItsFailures) {
    const std::string path = (folder / "my_first-novel.md").string();
    std::ofstream(path) << "# Start\n\nIt *began* here.\n";
    const ProjectSummary book = library->libraryImportProject(path);
    // The title comes from the file name, not from the "# Start" heading: the extension goes, and
    // both "_" and "-" become spaces.
    EXPECT_EQ(book.title, "my first novel");
    EXPECT_EQ(book.targetWordCount, 80000u);
    try {
        // No such file is ever written, so the refusal has to come from the extension before a
        // missing file could be reported.
        bindings::importLoadSource(ImportSource{ImportSource::file{(folder / "Novel.pages").string()}});
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Import);
        EXPECT_STREQ(error.what(), "Quenbar can't read Apple Pages. In Pages, use File → Export To → Word, then import the .docx.");
    }
}

TEST(PasteBinding, ConversionLinksAndTrailingAddress) {
    const Document pasted = bindings::pasteConvert(
        Document{{DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{"**b** at example.com", {}}}}}}, std::nullopt);
    // One unmarked run becomes three: the b, the text between, and the address with its link mark.
    ASSERT_EQ(pasted.blocks.at(0).runs.size(), 3u);
    EXPECT_EQ(pasted.blocks[0].runs[2].marks, std::vector<Mark>{Mark{Mark::link{"http://example.com"}}});
    EXPECT_EQ(bindings::pasteFindLinks(" ann@example.org "), "mailto:ann@example.org");
    const auto span = bindings::pasteOptions("see example.com ");
    ASSERT_TRUE(span);
    EXPECT_EQ(span->start, 4u);
    // The span is half-open: "see " fills offsets 0 to 3, and the 11 characters of example.com run
    // from 4 up to 15, leaving the trailing space outside.
    EXPECT_EQ(span->end, 15u);
}

}  // namespace
}  // namespace quenbar
