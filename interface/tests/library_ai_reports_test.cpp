// AI report requests and their stored results through the app's bindings over the real
// shared library.

#include <gtest/gtest.h>

#include <functional>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

// Sets up a book with two short chapters. The id of the second is kept because a test edits that
// chapter later.
class LibraryAiReportsTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        book = library->libraryCreateProject("The Salt Road").id;
        // A new project already has one chapter, so front() has something to return.
        const ChapterSummary first = library->libraryChapterRows(book).front();
        library->librarySaveText(first.id, "The tide came in over the salt flats.");
        second = library->libraryAddChapter(book, "Ledger", std::nullopt).id;
        library->librarySaveText(second, "She counted the sacks twice.");
    }
    std::string book;
    std::string second;
};

TEST_F(LibraryAiReportsTest, RequestSaveAndReadBack) {
    const std::string report = "outline:opening-variety";
    // Before the first save, all three lookups answer with no value instead of an error.
    EXPECT_EQ(library->aiReportStored(book, report), std::nullopt);
    EXPECT_EQ(library->aiReportStoredInput(book, report), std::nullopt);
    EXPECT_EQ(library->aiReportResult(book, "outline"), std::nullopt);

    const ManuscriptAiRequest request = library->aiReportRequest(book, report, std::nullopt);
    EXPECT_EQ(library->aiReportInfo(book, report), request);
    EXPECT_EQ(request.excerpts.size(), 2u);
    // The first chapter has 8 words and the second 5, which gives the 13.
    EXPECT_EQ(request.coverage, "2 of 2 chapters · about 13 of 13 manuscript words");

    // Saves the result together with the request it was made from, so the input can be read back
    // later.
    const std::string stored = library->aiReportSaveInput(book, report, std::nullopt, request, R"({"chapters":[]})");
    EXPECT_EQ(stored, R"({"chapters":[]})");
    EXPECT_EQ(library->aiReportStored(book, report), stored);
    EXPECT_EQ(library->aiReportStoredInput(book, report), request.input);
    EXPECT_EQ(library->aiReportResult(book, "outline"), report);

    // Editing a chapter after the request was built makes that request stale.
    library->librarySaveText(second, "She counted the sacks three times.");
    try {
        library->aiReportSaveInput(book, report, std::nullopt, request, R"({"chapters":[1]})");
        FAIL() << "a changed manuscript is refused";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_EQ(std::string(error.what()), "The manuscript changed during generation. Run the report again.");
    }
    // The refused save left the earlier result in place.
    EXPECT_EQ(library->aiReportStored(book, report), stored);

    // This save passes no request, so the stored input is cleared: it belonged to the result that
    // was replaced.
    EXPECT_EQ(library->aiReportSave(book, report, R"({"chapters":[2]})"), R"({"chapters":[2]})");
    EXPECT_EQ(library->aiReportStoredInput(book, report), std::nullopt);
}

TEST_F(LibraryAiReportsTest, RefusalsComeBackAsCoreErrors) {
    // Returns the CoreError's text, or "no failure" when the call succeeds, so a missing refusal
    // fails the comparison. Other exceptions are not caught here.
    const auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const CoreError& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { library->aiReportInfo(book, "outline:nothing"); }), "This writing report is unavailable.");
    EXPECT_EQ(message([&] { library->aiReportStored(book, "outline:nothing"); }), "This writing report is unavailable.");
    // Noir has only 4 characters, so its length is not what gets it refused.
    EXPECT_EQ(message([&] { library->aiReportRequest(book, "publishing:cover-copy", "Noir"); }),
              "Choose a genre of up to 120 characters for Genre Intelligence.");
    // An empty object is valid JSON but has none of the fields this report needs.
    EXPECT_EQ(message([&] { library->aiReportSave(book, "publishing:cover-copy", "{}"); }),
              "The model omitted required report fields. The previous result is still available.");
    // The report is a known one, so the refusal is about the book.
    EXPECT_EQ(message([&] { library->aiReportInfo("no-such-book", "publishing:cover-copy"); }),
              "That book isn't in your library anymore.");
}

}  // namespace
}  // namespace quenbar
