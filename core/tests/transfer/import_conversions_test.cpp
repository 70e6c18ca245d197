/*
 * Turns one Markdown text into Word, OpenDocument, EPUB and RTF files with pandoc and the office
 * suite, imports each and compares the result with an import of the same text as plain Markdown.
 * The conversions run once for the suite and leave their files in a shared directory. A
 * converter's failure goes unreported until a test misses its file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "transfer/import/docx_reader.h"
#include "transfer/import/source.h"
#include "support/temp_dir.h"

// Files that pandoc and the office suite's converter make of one Markdown fixture
// must import with the fixture's chapters, marks, scene break and words.
namespace quenbar::import {
namespace {

// Titles must begin with "Chapter", because import_file drops the others. The line of bullets has
// to arrive as a scene break, and the picture sits inside a sentence to show that the words around
// it stay together.
const std::string fixture = R"(# Chapter One: The Door

It was a *dark* night and the **wind** howled across the moor while the old house waited for morning.

• • •

She opened the door ![map](map.png) at last and stepped out into the rain without a word.

# Chapter Two: The Road

The road ran on and on past the hills, and nobody knew where it ended or why it began.
)";

// A picture's bytes: converters only need a file to embed.
const std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);

// Words and HTML are keyed by title, so titles must differ; the list of titles keeps the order.
struct Imported {
    std::vector<std::string> titles;
    std::map<std::string, uint64_t> words;
    std::map<std::string, std::string> html;
    std::vector<std::string> notes;
};

Imported import_file(const std::string& path) {
    auto draft = load_source(ImportSource{ImportSource::file{path}});
    Imported imported;
    imported.notes = draft->review().notes;
    for (const DraftContent& chapter : draft->chapters()) {
        // Converters add pages of their own, such as an EPUB's title page.
        if (!chapter.title.starts_with("Chapter")) continue;
        imported.titles.push_back(chapter.title);
        imported.words[chapter.title] = chapter.wordCount;
        imported.html[chapter.title] = chapter.html;
    }
    return imported;
}

class ImportConversions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir();
        testing::write_file(file("book.md"), fixture);
        testing::write_file(file("map.png"), picture);
        // The conversions run inside the directory because the picture's link is relative.
        const std::string in = "cd '" + dir_->path().string() + "' && ";
        testing::run(in + "pandoc book.md -o book.docx 2>/dev/null");
        testing::run(in + "pandoc book.md -o book.odt 2>/dev/null");
        // The title doesn't begin with "Chapter", so the page pandoc makes from it is left out of
        // the comparison.
        testing::run(in + "pandoc book.md --metadata title=Moor -o book.epub 2>/dev/null");
        // Without -s pandoc writes a bare fragment with no RTF header.
        testing::run(in + "pandoc -s book.md -o book.rtf 2>/dev/null");
        std::filesystem::create_directory(file("office"));
        // Needs the book.docx made above. The separate folder keeps these files from replacing
        // pandoc's of the same name.
        for (const char* format : {"odt", "rtf"})
            testing::run(in + "HOME='" + dir_->path().string() + "' soffice --headless -env:UserInstallation=file://" +
                         dir_->path().string() + "/profile --convert-to " + format +
                         " --outdir office book.docx >/dev/null 2>&1");
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string file(const std::string& name) { return dir_->file(name); }

    // The fixture without its picture, read as Markdown, is what every file must give.
    static Imported expected() {
        std::string text = fixture;
        // Removes the 16 characters of the picture with its trailing space, leaving "door at last"
        // with a single space.
        text.erase(text.find("![map](map.png) "), 16);
        testing::write_file(file("plain.md"), text);
        return import_file(file("plain.md"));
    }

    static testing::TempDir* dir_;
};

testing::TempDir* ImportConversions::dir_ = nullptr;

TEST_F(ImportConversions, EveryFormatKeepsChaptersMarksSceneBreakAndWords) {
    const Imported want = expected();
    // Checks the reference first, since two empty imports would also be equal.
    ASSERT_EQ(want.titles, (std::vector<std::string>{"Chapter One: The Door", "Chapter Two: The Road"}));
    for (const std::string name : {"book.docx", "book.odt", "book.epub", "book.rtf", "office/book.odt", "office/book.rtf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(file(name)));
        const Imported got = import_file(file(name));
        EXPECT_EQ(got.titles, want.titles);
        EXPECT_EQ(got.words, want.words);
        // A missing chapter gives an empty string, so the checks below fail with a message where
        // at() would throw.
        const std::string first = got.html.count(want.titles[0]) ? got.html.at(want.titles[0]) : "";
        EXPECT_NE(first.find("<em>dark</em>"), std::string::npos) << first;
        EXPECT_NE(first.find("<strong>wind</strong>"), std::string::npos) << first;
        EXPECT_NE(first.find("<hr>"), std::string::npos) << first;
    }
    // The lost picture must be reported once, with no other note.
    EXPECT_EQ(import_file(file("book.docx")).notes, std::vector<std::string>{pictures_note});
}

}  // namespace
}  // namespace quenbar::import
