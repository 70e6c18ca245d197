// The chapter matrix through the app's bindings over the real shared library.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library_fixture.h"
#include "quenbar/bindings.h"

namespace quenbar {
namespace {

namespace fs = std::filesystem;

// Gives each test a new book and works its chapter matrix, reading the result back as a grid and
// as CSV. Columns are changed by book id and cells by chapter id, and the matrix is fetched again
// after changes because an earlier result is a plain value. A new book already has a chapter, so
// row 0 exists without adding one.
class LibraryMatrixTest : public LibraryFixture {
protected:
    std::string book;

    void SetUp() override {
        // The base fixture is set up first because the next line already uses library.
        LibraryFixture::SetUp();
        book = library->libraryCreateProject("Matrix").id;
    }
};

TEST_F(LibraryMatrixTest, ColumnsCellsAndTheExport) {
    library->matrixAddColumn(book, "Mood");
    // The new column's id is c_mood, not its title. Moving it to "title" puts it just before that
    // column, at index 1 after "#".
    library->matrixMoveColumn(book, "c_mood", "title");
    // This one call switches the column off, which is why the CSV header below has no word count.
    library->matrixToggleColumn(book, "words");
    const std::string chapter = library->matrixChapters(book, std::nullopt).rows.at(0).chapterId;
    library->matrixEditCell(chapter, MatrixEdit{MatrixEdit::custom{"c_mood", "calm"}});
    library->matrixEditCell(chapter, MatrixEdit{MatrixEdit::status{ChapterStatus::writing}});

    const ChapterMatrix matrix = library->matrixChapters(book, std::nullopt);
    ASSERT_GE(matrix.columns.size(), 3u);
    EXPECT_EQ(matrix.columns[1].id, "c_mood");
    EXPECT_EQ(matrix.rows[0].custom, (std::vector<std::string>{"calm"}));
    EXPECT_EQ(matrix.rows[0].statusLabel, "Writing");

    const fs::path out = folder / "matrix.csv";
    library->matrixExportCsv(book, std::nullopt, out.string());
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "#,Mood,Chapter,Status,POV,Location,Story day,Synopsis,Notes");
    // The commas on both sides show that the value is a whole field and not part of another cell's
    // text.
    EXPECT_NE(text.find(",calm,"), std::string::npos);

    library->matrixDeleteColumn(book, "c_mood");
    // Deleting the column takes its value out of the row as well: custom goes from one entry to
    // none.
    EXPECT_TRUE(library->matrixChapters(book, std::nullopt).rows[0].custom.empty());
}

TEST_F(LibraryMatrixTest, FailuresArriveAsTheirKinds) {
    const std::string chapter = library->matrixChapters(book, std::nullopt).rows.at(0).chapterId;
    // Turns a thrown CoreError into its kind so each case fits in one comparison. A call that
    // returns normally yields a kind that no case expects, so it fails too.
    const auto kind = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const CoreError& error) {
            return error.kind();
        }
        return CoreError::Kind::Import;  // never the kind of these calls
    };
    EXPECT_EQ(kind([&] { library->matrixChapters("gone", std::nullopt); }), CoreError::Kind::NotFound);
    // The chapter is real but no column c_x was added, so it is the column that isn't found.
    EXPECT_EQ(kind([&] { library->matrixEditCell(chapter, MatrixEdit{MatrixEdit::custom{"c_x", "v"}}); }),
              CoreError::Kind::NotFound);
    // A synopsis edit on a real chapter is otherwise valid, so the 4001 characters are what gets
    // it refused.
    EXPECT_EQ(kind([&] { library->matrixEditCell(chapter, MatrixEdit{MatrixEdit::synopsis{std::string(4001, 'x')}}); }),
              CoreError::Kind::Refused);
    EXPECT_EQ(kind([&] { library->matrixExportCsv(book, std::nullopt, (folder / "library.sqlite-wal").string()); }),
              CoreError::Kind::Refused);
    // The folder no/such doesn't exist, so the file can't be opened and the failure is Io, not
    // Refused.
    EXPECT_EQ(kind([&] { library->matrixExportCsv(book, std::string("t"), (folder / "no/such/x.csv").string()); }),
              CoreError::Kind::Io);
}

}  // namespace
}  // namespace quenbar
