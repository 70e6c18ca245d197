// The sample book exported as DOCX, EPUB and Markdown comes back whole when each
// file is imported again.

#include <gtest/gtest.h>

#include "library_fixture.h"
#include "sample_book_files.h"

namespace quenbar {
namespace {

class ImportRoundTripTest : public LibraryFixture {};

TEST_F(ImportRoundTripTest, EachExportImportsAsTheBookItCameFrom) {
    std::vector<BookChapter> source;
    const std::string book = sample_book(*library, source);
    ASSERT_EQ(source.size(), 14u);
    struct Case {
        ExportFormat format;
        std::string file;
    };
    for (const Case& c : {Case{ExportFormat::docx, "book.docx"}, Case{ExportFormat::epub, "book.epub"},
                          Case{ExportFormat::markdown, "book.md"}}) {
        SCOPED_TRACE(c.file);
        const std::string path = (folder / c.file).string();
        bindings::JobProgress progress;
        library->exportFile(book, path, c.format, ExportOptions{"Ada Lane"}, progress);
        ImportedBook imported = import_book(path);
        EXPECT_EQ(imported.title, "A Study in Scarlet");
        if (c.format == ExportFormat::epub) {
            // The title page is a document of its own; its byline keeps it as a short chapter.
            ASSERT_FALSE(imported.chapters.empty());
            EXPECT_EQ(imported.chapters.front().title, "A Study in Scarlet");
            EXPECT_EQ(imported.chapters.front().words, 3u);
            imported.chapters.erase(imported.chapters.begin());
        }
        ASSERT_EQ(titles_of(imported.chapters), titles_of(source));
        for (std::size_t i = 0; i < source.size(); ++i) {
            SCOPED_TRACE(source[i].title);
            auto italics = italic_phrases(imported.chapters[i].html);
            uint64_t words = imported.chapters[i].words;
            // The Markdown file ends with the book's word count in italics, which lands in the last chapter.
            if (c.format == ExportFormat::markdown && i + 1 == source.size()) {
                ASSERT_FALSE(italics.empty());
                EXPECT_TRUE(italics.back().ends_with(" words")) << italics.back();
                italics.pop_back();
                words -= 2;
            }
            EXPECT_EQ(italics, italic_phrases(source[i].html));
            EXPECT_EQ(words, source[i].words);
        }
    }
}

}  // namespace
}  // namespace quenbar
