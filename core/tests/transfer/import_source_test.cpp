/*
 * Runs whole imports from files and pasted text into a temporary library database and checks what
 * the user would be told. The fixture opens a new library for each test, and its failure helper
 * writes a file, imports it and compares the row counts before and after, so a refused file must
 * leave nothing behind. The last test goes the other way, storing a book from a draft and reading
 * the rows back with SQL.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "transfer/import/review.h"
#include "transfer/import/source.h"
#include "localization/localization.h"
#include "library/import_project.h"
#include "store/library.h"
#include "support/temp_dir.h"
#include "support/zip_archive.h"

namespace quenbar::import {
namespace {

using testing::make_zip;
using testing::ZipMember;

const std::string word_failure =
    "That Word file could not be read. It may be damaged or password-protected — try re-saving it from the app that "
    "made it.";

// Builds the same sentence as word_failure for the other formats; only the label differs.
std::string failure_kind(const std::string& label) {
    return "That " + label +
           " file could not be read. It may be damaged or password-protected — try re-saving it from the app that made "
           "it.";
}

// Each level repeats the one before ten times, so lol9 stands for 10^9 copies of "lol", about 3
// GB. The parser has to refuse the doctype before anything is expanded.
const std::string laughs =
    R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
    R"(<!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;"><!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">)"
    R"(<!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;"><!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">)"
    R"(<!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;"><!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">)"
    R"(<!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;"><!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">]>)"
    R"(<lolz>&lol9;</lolz>)";

// A valid body shared by the good package and the damaged ones, so those failures can only come
// from the package around it.
const std::string good_document =
    R"(<w:document xmlns:w="urn:w"><w:body><w:p><w:r><w:t>Some words here.</w:t></w:r></w:p></w:body></w:document>)";

std::string bytes_text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class ImportSourceTest : public ::testing::Test {
protected:
    // The library file sits inside the test's own directory, so every test starts with a new
    // database.
    void SetUp() override { library_ = store::open_library(library_path()); }
    std::string library_path() const { return dir_.file("library.sqlite"); }

    // Queries the database file by its path instead of going through library_, and returns the
    // project and chapter counts in one string for easy comparison.
    std::string rows() const {
        return testing::sqlite3_cli(library_path(), "SELECT (SELECT count(*) FROM project)||' '||(SELECT count(*) FROM chapter)");
    }

    // Imports the file through the one-step book import and returns the failure's message.
    std::string failure(const std::string& name, const std::string& content) {
        const std::string path = dir_.file(name);
        testing::write_file(path, content);
        const std::string before = rows();
        // Returned unchanged if the import succeeds, so the caller's comparison then fails with a
        // readable text.
        std::string message = "no failure";
        try {
            store::import_project(*library_, path);
        } catch (const CoreError& error) {
            message = error.message();
        }
        // An import that fails halfway must not leave a project or chapter behind.
        EXPECT_EQ(rows(), before) << name;
        return message;
    }

    // Members are destroyed in reverse order, so library_ is released before the directory that
    // holds its file goes away. Swapping the two would reverse that.
    testing::TempDir dir_;
    std::shared_ptr<store::Library> library_;
};

TEST_F(ImportSourceTest, HostileArchivesGiveTheirKindsFailure) {
    // Inflates to 1 GB while every header says 1,000 bytes.
    std::vector<uint8_t> bomb = make_zip({{.name = "word/document.xml", .zeros = 1'000'000'000}});
    // The declared size is false, so a check of the headers alone would let this through; the
    // limit has to apply to the bytes as they are inflated.
    testing::declare_size(bomb, 1000);
    EXPECT_EQ(failure("bomb.docx", bytes_text(bomb)), word_failure);
    // Here the size is stated truthfully and is refused all the same.
    std::vector<uint8_t> honest_bomb = make_zip({{.name = "content.xml", .zeros = 100'000'000}});
    EXPECT_EQ(failure("bomb.odt", bytes_text(honest_bomb)), failure_kind("OpenDocument"));

    const std::vector<uint8_t> good = make_zip({{"word/document.xml", good_document}});
    // A ZIP file keeps its directory at the end, so half the bytes are not a readable archive.
    EXPECT_EQ(failure("short.docx", bytes_text(good).substr(0, good.size() / 2)), word_failure);
    EXPECT_EQ(failure("locked.docx", bytes_text(make_zip({{.name = "word/document.xml", .data = good_document,
                                                              .password = "secret"}}))),
              word_failure);

    EXPECT_EQ(failure("laughs.docx", bytes_text(make_zip({{"word/document.xml", laughs}}))), word_failure);
    EXPECT_EQ(failure("laughs.odt", bytes_text(make_zip({{"content.xml", laughs}}))), failure_kind("OpenDocument"));
    // In an EPUB the container is the part that points to the package file, so the refusal comes
    // before any chapter is read.
    EXPECT_EQ(failure("laughs.epub", bytes_text(make_zip({{"META-INF/container.xml", laughs}}))), failure_kind("EPUB"));

    const std::string nested = "{\\rtf1 " + std::string(100'000, '{') + "x" + std::string(100'000, '}') + "}";
    EXPECT_EQ(failure("nested.rtf", nested), failure_kind("Rich Text"));
    EXPECT_EQ(failure("Story.docx", "not a zip"), word_failure);

    // A format's name stays in every interface language; a described kind is translated.
    localization::set_language("de");
    const std::string german_word = failure("Story.docx", "not a zip");
    const std::string german_rich = failure("nested.rtf", nested);
    // English is restored before the checks, since the rest of the tests compare English messages.
    localization::set_language("en");
    EXPECT_TRUE(german_word.starts_with("Die Word-Datei ")) << german_word;
    EXPECT_TRUE(german_rich.starts_with("Die Formatierter Text-Datei ")) << german_rich;

    // The same package with its good member imports.
    testing::write_file(dir_.file("good.docx"), bytes_text(good));
    // Plain text in the document gives no title, so the file name supplies it.
    EXPECT_EQ(store::import_project(*library_, dir_.file("good.docx")).title, "good");
}

TEST_F(ImportSourceTest, SizesTypesAndEmptyFiles) {
    const std::string big = dir_.file("big.txt");
    testing::write_file(big, "");
    // Grows the empty file to 60 * 1,048,576 + 1 bytes without writing them. One byte over is
    // refused, though the rounded message then shows 60 MB on both sides.
    ASSERT_EQ(::truncate(big.c_str(), 62'914'561), 0);
    const std::string before = rows();
    try {
        store::import_project(*library_, big);
        // Reached only when nothing was thrown, so a missing refusal is reported.
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.message(), "That file is 60 MB, past the 60 MB limit.");
        EXPECT_EQ(error.kind(), CoreError::Kind::Import);
    }
    // This is exactly 60.5 MB, which the message rounds up to 61.
    ASSERT_EQ(::truncate(big.c_str(), 63'438'848), 0);
    EXPECT_THROW(
        {
            try {
                load_source(ImportSource{ImportSource::file{big}});
            } catch (const CoreError& e) {
                // The inner handler checks the message and throws again, so that EXPECT_THROW
                // still sees the exception and checks its type.
                EXPECT_EQ(e.message(), "That file is 61 MB, past the 60 MB limit.");
                throw;
            }
        },
        CoreError);
    EXPECT_EQ(rows(), before);

    EXPECT_EQ(failure("blank.txt", "\n  \n\t\n"), "That file has no text in it.");
    EXPECT_EQ(failure("novel", "text"),
              "Quenbar doesn't recognise that file type. It reads .docx, .odt, .epub, .rtf, .md, .txt.");
    // A name that is nothing but ".docx" counts as having no extension.
    EXPECT_EQ(failure(".docx", "text"),
              "Quenbar doesn't recognise that file type. It reads .docx, .odt, .epub, .rtf, .md, .txt.");
    EXPECT_EQ(failure("Novel.doc", "text"),
              "Quenbar can't read Word's older .doc format. Open it in Word and use Save As → .docx, then import that.");
    try {
        load_source(ImportSource{ImportSource::file{dir_.file("missing.txt")}});
        ADD_FAILURE();
    } catch (const CoreError& error) {
        // A file that cannot be opened is an Io error, while a refused one above is an Import
        // error.
        EXPECT_EQ(error.kind(), CoreError::Kind::Io);
        EXPECT_EQ(error.message(), "That file could not be read. Try pasting the text instead.");
    }

    // The extension is matched without regard to case. In the suggested title the underscore and
    // the double hyphen each become a single space.
    testing::write_file(dir_.file("my_novel--draft 2.TEXT"), "Hello there.");
    EXPECT_EQ(load_source(ImportSource{ImportSource::file{dir_.file("my_novel--draft 2.TEXT")}})->review().suggestedTitle,
              "my novel draft 2");
    // A lone heading above the chapters names the book before the file name does; a pasted one too.
    const std::string book = "# The Moor\n\n## One\n\nFirst words.\n\n## Two\n\nMore words.\n";
    testing::write_file(dir_.file("moor-draft.md"), book);
    const DraftView titled = load_source(ImportSource{ImportSource::file{dir_.file("moor-draft.md")}})->review();
    EXPECT_EQ(titled.suggestedTitle, "The Moor");
    EXPECT_EQ(titled.countLabel, "2 chapters");
    EXPECT_EQ(load_source(ImportSource{ImportSource::text{book}})->review().suggestedTitle, "The Moor");
}

TEST_F(ImportSourceTest, PastesPastTwiceTheLimitAreRefusedBeforeReading) {
    // One character over twice the limit of 3,500,000. load_source itself throws, whereas a
    // smaller excess still gives a draft whose view reports it.
    const std::string text(7'000'001, 'a');
    try {
        load_source(ImportSource{ImportSource::text{text}});
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.message(),
                  "This manuscript is 7,000,001 characters, over the 3,500,000 import limit. Split it into two "
                  "projects and import each.");
    }
    // Windows and old Mac line ends must give the same chapter as plain newlines.
    EXPECT_EQ(load_source(ImportSource{ImportSource::text{"a\r\nb\rc"}})->chapters().at(0).html,
              load_source(ImportSource{ImportSource::text{"a\nb\nc"}})->chapters().at(0).html);
    EXPECT_THROW(load_source(ImportSource{ImportSource::text{" \n "}}), CoreError);
}

TEST_F(ImportSourceTest, BookFromADraftIsStoredInOrder) {
    // Chapter 2 holds nothing but a scene break. It is not stored, and the stored positions still
    // run 0, 1 without a gap.
    auto draft = load_source(ImportSource{ImportSource::text{"Chapter 1\none\nChapter 2\n* * *\nChapter 3\nthree\n"}});
    // The blank title falls back to "Untitled book", and the language tag is stored in its usual
    // casing, "en-US".
    const ImportResult result = review::create_book(*library_, draft, NewBook{"  ", "EN-us"});
    EXPECT_EQ(result.project.title, "Untitled book");
    const std::string id = result.project.id;
    EXPECT_EQ(testing::sqlite3_cli(library_path(), "SELECT target_word_count, manuscript_language FROM project WHERE id='" + id + "'"),
              "80000|en-US\n");
    // The inner query sorts by position first, so the joined string shows the stored order.
    EXPECT_EQ(testing::sqlite3_cli(library_path(),
                                   "SELECT group_concat(position||':'||title, ',') FROM (SELECT * FROM chapter WHERE "
                                   "project_id='" + id + "' ORDER BY position)"),
              "0:Chapter 1,1:Chapter 3\n");
    EXPECT_THROW(review::create_book(*library_, draft, NewBook{"x", "not a tag!"}), CoreError);
    // A scene break alone is enough to load a draft but not to make a book. "und" is a valid
    // language tag, so the error can only be about the content.
    auto empty = load_source(ImportSource{ImportSource::text{"* * *"}});
    try {
        review::create_book(*library_, empty, NewBook{"x", "und"});
        ADD_FAILURE();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.message(), "No content to import");
    }
}

}  // namespace
}  // namespace quenbar::import
