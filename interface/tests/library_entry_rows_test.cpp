// The entries the interface gained once its tables were checked against the definition,
// called as the app calls them, and arguments the core cannot read, sent straight to the
// entries: each fails by name, runs nothing and leaves the library file as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../core/tests/support/temp_dir.h"
#include "library_fixture.h"
#include "quenbar/entries.h"

namespace quenbar {
namespace {

// Exercises entries at two levels. The first tests go through the bindings with readable values
// and compare the texts, flags, directions and link spans that come back. The later ones pass
// hand-built bytes to the C entries, with RawStatus collecting the code and the error text of each
// call. The last of them also compares dumps of the library file taken before and after the calls.
TEST(EntryRowsTest, TextsAndValues) {
    EXPECT_EQ(bindings::wordFileNote(WordFileInfo{1, 0}),
              "Original Word document: 1 comments and 0 tracked changes. Keep this file for the Word handoff; "
              "Quenbar's reading view uses the accepted text.");
    // The first 58 characters end inside "changes", just far enough to show that 3456 is written
    // without a thousands separator.
    EXPECT_EQ(bindings::wordFileNote(WordFileInfo{12, 3456}).substr(0, 58),
              "Original Word document: 12 comments and 3456 tracked chang");
    EXPECT_EQ(bindings::libraryLocationText("/home/écrivain/Quenbar"), "Your books live in /home/écrivain/Quenbar.");
    EXPECT_EQ(bindings::libraryLocationText(""), "Your books live in .");
    // Braces in the label are ordinary text: "{2}" must come through and not be taken for a
    // placeholder.
    EXPECT_EQ(bindings::helpGoToLabel("Chapter {2}"), "Go to Chapter {2}");
    EXPECT_EQ(bindings::typewriterCaretRatio(), 0.4);
}

TEST(EntryRowsTest, TheGettingAroundTourWaitsForTheFeatureGuide) {
    struct Case {
        bool guideSeen, aroundSeen, guideOpen, due;
    };
    // The tour is due in one case alone: the feature guide has been seen, this tour has not, and
    // the guide is not open now. Each of the other rows breaks one of these conditions.
    for (const Case c : {Case{true, false, false, true}, Case{true, false, true, false},
                         Case{false, false, false, false}, Case{true, true, false, false}})
        EXPECT_EQ(bindings::helpTourFlags(c.guideSeen, c.aroundSeen, c.guideOpen), c.due)
            << c.guideSeen << c.aroundSeen << c.guideOpen;
}

TEST(EntryRowsTest, TextDirectionOfALanguageTag) {
    // The language part of the tag decides, in either letter case, and a region after it changes
    // nothing.
    for (const char* tag : {"ar", "he-IL", "FA", "ur-PK", "yi"})
        EXPECT_EQ(bindings::textDirection(tag), TextDirection::rtl) << tag;
    // "arn" begins with "ar" but is another language, and in "de-AR" the letters are a region, so
    // neither a prefix match nor a search of the whole tag would do. An empty tag falls back to
    // left to right.
    for (const char* tag : {"en", "", "arn", "de-AR", "zh-Hans"})
        EXPECT_EQ(bindings::textDirection(tag), TextDirection::ltr) << tag;
}

TEST(EntryRowsTest, EveryLinkOfATextInUtf16Units) {
    // Ends are exclusive: the link starts after the 4 characters of "See " and is 19 long, giving
    // 4 to 23. A bare mail address gets a "mailto:" target while its span covers just the 7
    // characters typed, 33 to 40.
    EXPECT_EQ(bindings::textLinks("See https://example.com and mail a@b.org"),
              (std::vector<LinkSpan>{{4, 23, "https://example.com"}, {33, 40, "mailto:a@b.org"}}));
    // "é" is one unit of the editor's text, two bytes of the core's.
    EXPECT_EQ(bindings::textLinks("Café: https://example.com"),
              (std::vector<LinkSpan>{{6, 25, "https://example.com"}}));
    EXPECT_TRUE(bindings::textLinks("No address here.").empty());
    // The paste's whole-text rule gives nothing for the same text.
    EXPECT_FALSE(bindings::pasteFindLinks("See https://example.com and mail a@b.org"));
}

// Holds the status of one raw call and frees its error buffer on leaving scope, so every case uses
// a new one. It must not be copied, as each copy would free the same buffer. message() copies the
// text out by its length and gives an empty string when there is no data.
struct RawStatus {
    QuenbarCallStatus raw{0, {0, 0, nullptr}};
    ~RawStatus() { quenbar_core_buffer_free(raw.error_buf, nullptr); }
    std::string message() const {
        return raw.error_buf.data ? std::string(reinterpret_cast<const char*>(raw.error_buf.data), raw.error_buf.length)
                                  : std::string();
    }
};

// Turns bytes into a buffer allocated by the core, the form in which the entries take compound
// arguments. The bytes are only borrowed during the call, so a temporary vector is enough. The
// result goes straight into an entry, and the tests do not free it themselves.
QuenbarCoreBuffer raw(const std::vector<uint8_t>& bytes) {
    QuenbarCallStatus status{0, {0, 0, nullptr}};
    return quenbar_core_buffer_from_bytes(QuenbarBorrowedBytes{int32_t(bytes.size()), bytes.data()}, &status);
}
QuenbarCoreBuffer raw(const std::string& text) { return raw(std::vector<uint8_t>(text.begin(), text.end())); }

TEST(EntryRowsTest, ArgumentsOfTheNewFunctionsThatCannotBeRead) {
    struct Case {
        std::function<void(QuenbarCallStatus*)> call;
        std::string message;
    };
    // The first case holds a single four-byte number, so reading the second finds 0 bytes left
    // where 4 are needed.
    const Case cases[] = {
        {[](QuenbarCallStatus* s) { quenbar_core_buffer_free(quenbar_fn_word_file_note(raw(std::vector<uint8_t>{0, 0, 0, 1}), s), nullptr); },
         "Failed to convert arg 'info':\nnot enough bytes remaining in buffer (0 < 4)"},
        {[](QuenbarCallStatus* s) {
             // Two complete numbers, 1 and 2, followed by one byte too many: leftover bytes are an
             // error as well, and the message counts them.
             quenbar_core_buffer_free(quenbar_fn_word_file_note(raw(std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 2, 9}), s), nullptr);
         },
         "Failed to convert arg 'info':\njunk data left in buffer after lifting (count: 1)"},
        {[](QuenbarCallStatus* s) { quenbar_fn_help_tour_flags(1, 2, 0, s); },
         "Failed to convert arg 'getting_around_seen':\nunexpected byte for Boolean"},
    };
    for (const auto& c : cases) {
        RawStatus status;
        c.call(&status.raw);
        // RawStatus starts with code 0, so the 2 must have been set by the call.
        EXPECT_EQ(status.raw.code, 2);
        EXPECT_EQ(status.message(), c.message);
    }
}

class EntryArgumentsTest : public LibraryFixture {};

// One argument of each kind of compound value, malformed, on methods that would write.
TEST_F(EntryArgumentsTest, AMethodArgumentThatCannotBeReadChangesNothingInTheLibrary) {
    const std::string book = library->libraryCreateProject("Harbour Lights").id;
    const std::string chapter = library->libraryAddChapter(book, "One", std::nullopt).id;
    const std::string path = (folder / "library.sqlite").string();
    const std::string before = testing::sqlite3_cli(path, ".dump");
    // Proves that the dump really shows the book. Without this, two empty dumps would compare
    // equal at the end and the test would pass for nothing.
    ASSERT_NE(before.find("Harbour Lights"), std::string::npos) << before;
    const size_t chapters = library->libraryChapterRows(book).size();
    const uint64_t handle = library->handle();
    // Each raw method call is given a reference of its own, even when it fails while reading
    // arguments. The handle held by the library object therefore stays valid for the checks after
    // the loop.
    auto clone = [handle] { return quenbar_clone_handle(handle, nullptr); };
    struct Case {
        std::function<void(QuenbarCallStatus*)> call;
        std::string message;
    };
    const Case cases[] = {
        {[&](QuenbarCallStatus* s) {
             // No bytes at all, so even the first four-byte value of the settings cannot be read.
             quenbar_core_buffer_free(quenbar_BookLibrary_books_update(clone(), raw(book), raw(std::vector<uint8_t>{}), s), nullptr);
         },
         "Failed to convert arg 'settings':\nnot enough bytes remaining in buffer (0 < 4)"},
        {[&](QuenbarCallStatus* s) {
             // Four zero bytes are complete as a number, but 0 does not stand for a stage. This
             // fails on the value, not on the length.
             quenbar_core_buffer_free(quenbar_BookLibrary_screen_remove(clone(), raw(book), raw(std::vector<uint8_t>{0, 0, 0, 0}), s), nullptr);
         },
         "Failed to convert arg 'stage':\nInvalid Stage enum value: 0"},
        {[&](QuenbarCallStatus* s) {
             // An optional value begins with a tag byte, 0 for absent or 1 for present. The 2 is
             // neither, although the book and the title before it are readable.
             quenbar_core_buffer_free(
                 quenbar_BookLibrary_library_add_chapter(clone(), raw(book), raw("Two"), raw(std::vector<uint8_t>{2}), s), nullptr);
         },
         "Failed to convert arg 'after_id':\nunexpected tag byte for Option"},
        {[&](QuenbarCallStatus* s) { quenbar_BookLibrary_canvas_update_positions(clone(), raw(std::vector<uint8_t>{0, 0}), s); },
         "Failed to convert arg 'moves':\nnot enough bytes remaining in buffer (2 < 4)"},
        {[&](QuenbarCallStatus* s) {
             // The arguments ahead of the bad one are well formed: {0} is an absent option, and
             // {1, 0, 0, 0, 1, 'S'} is a present one with a text of length 1. The fault is the
             // final 2, which is no Boolean.
             quenbar_BookLibrary_chapter_background_save(clone(), raw(chapter), raw("f1"), raw(std::vector<uint8_t>{0}),
                                                         raw(std::vector<uint8_t>{1, 0, 0, 0, 1, 'S'}), 2, s);
         },
         "Failed to convert arg 'scanned':\nunexpected byte for Boolean"},
    };
    for (const auto& c : cases) {
        RawStatus status;
        c.call(&status.raw);
        EXPECT_EQ(status.raw.code, 2);
        EXPECT_EQ(status.message(), c.message);
    }
    // Comparing the full dump catches a write to any table, not just to the ones these methods are
    // meant to change.
    EXPECT_EQ(testing::sqlite3_cli(path, ".dump"), before);
    // The library still answers: every call gave its reference back.
    EXPECT_EQ(library->libraryChapterRows(book).size(), chapters);
}

}  // namespace
}  // namespace quenbar
