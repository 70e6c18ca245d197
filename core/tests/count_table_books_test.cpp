// The character screen time and chapter length tables of a book, and a table
// written as a CSV file that Python's csv reader takes back as the rows.

#include <gtest/gtest.h>

#include "bible.h"
#include "count_table.h"
#include "count_table_books.h"
#include "store/queries.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::count_table {
namespace {

using testing::TempDir;

// These tests build books with known word and mention counts and compare whole columns of the two
// tables made from them: how often each character is mentioned, and how each chapter's length
// compares with the median. Most tests create a book first and then add characters to it, as the
// helpers share the id of the current book. The last test writes a table to a CSV file and lets
// Python read it back, so the quoting is judged by an independent reader.
std::string words(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += i == 0 ? "w" : " w";
    return "<p>" + text + "</p>";
}

class CountTableBooksTest : public ::testing::Test {
protected:
    TempDir folder;
    // The library is a real file here because the CSV test tries to write over it.
    std::shared_ptr<store::Library> library = store::open_library(folder.file("library.sqlite"));
    std::string book;

    // Each call creates another book and makes it the current one, so a test can go on with new
    // chapters; the earlier book stays in the library.
    void make(const std::vector<store::NewChapter>& chapters) {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
                                        chapters, 1);
    }
    // Adds to the current book, so make must have been called before.
    void character(const std::string& name, const std::string& aliases = "") {
        auto lock = library->lock();
        bible::insert_entry(lock.connection(), book, EntryType::character, name, {{"aliases", aliases}});
    }
    // at() throws if a row has fewer cells than asked for, so a short row fails the test instead
    // of reading past its end.
    static std::vector<std::string> column(const CountTable& table, size_t index) {
        std::vector<std::string> cells;
        for (const auto& row : table.rows) cells.push_back(row.at(index));
        return cells;
    }
};

TEST_F(CountTableBooksTest, ScreenTimeSortsByMentionsThenLoweredName) {
    make({{"One", "<p>bea bea Anna</p>", 0}, {"Two", "<p>Anna Anna bea bea bea</p>", 0}, {"Storm", "<p>Anna Anna Anna Cy Cy</p>", 0},
          {"Four", "<p>Anna bea bea</p>", 0}, {"Five", "<p>Q</p>", 0}});
    character("bea");
    character("Anna");
    character("Cy", "C");
    character("Ghost");
    const CountTable table = character_screen_time(*library, book, std::nullopt);
    // Anna has 1 + 2 + 3 + 1 = 7 mentions and bea has 2 + 3 + 2 = 7, so the name decides between
    // them. Cy follows with 2 and Ghost with 0.
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Anna", "bea", "Cy", "Ghost"}));
    // The last cell is the first chapter with a mention, not the one with the most: Storm has
    // three of Anna's, but One comes first.
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"Anna", "character", "7", "4 of 5", "1. One"}));
    // The one-letter alias is not counted here.
    EXPECT_EQ(table.rows[2], (std::vector<std::string>{"Cy", "character", "2", "1 of 5", "3. Storm"}));
    EXPECT_EQ(table.rows[3][4], "never");
    EXPECT_EQ(table.summary, "1 story-bible entry is never mentioned in the manuscript.");
    EXPECT_FALSE(table.empty);
    EXPECT_EQ(table.title, "Character Screen Time");
}

TEST_F(CountTableBooksTest, ScreenTimeSummaries) {
    make({});
    CountTable table = character_screen_time(*library, book, std::nullopt);
    EXPECT_EQ(table.summary, "No story bible entries to count.");
    // The missing chapters are told in their own text, apart from the summary, which speaks of the
    // entries.
    EXPECT_EQ(table.empty, "Add chapters to track character screen time.");
    character("A1");
    character("B2");
    // Without chapters the entries still count as never mentioned, and the summary takes its
    // plural form.
    EXPECT_EQ(character_screen_time(*library, book, std::nullopt).summary,
              "2 story-bible entries are never mentioned in the manuscript.");
}

TEST_F(CountTableBooksTest, LengthBalancerAgainstTheUpperMedian) {
    make({{"A", words(1000), 0}, {"B", words(1000), 0}, {"C", words(2000), 0}, {"D", words(400), 0},
          {"E", words(1600), 0}, {"F", words(500), 0}});
    // Counts sorted: 400 500 1000 1000 1600 2000; index 3 gives 1000.
    const CountTable table = chapter_length_balancer(*library, book, std::nullopt);
    // Rows stay in chapter order; sorting is just for finding the median.
    EXPECT_EQ(column(table, 0)[2], "3. C");
    EXPECT_EQ(column(table, 1)[2], "2000");
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"1×", "1×", "2×", "0.4×", "1.6×", "0.5×"}));
    // The limits lie between the tested ratios: 2000 / 1000 = 2 is much longer but 1.6 is not, and
    // 400 / 1000 = 0.4 is much shorter but 0.5 is not.
    EXPECT_EQ(column(table, 3), (std::vector<std::string>{"", "", "much longer", "much shorter", "", ""}));
    EXPECT_EQ(table.summary, "Median chapter is 1,000 words. 2 chapters are well outside it.");
    EXPECT_FALSE(table.empty);
    EXPECT_EQ(table.columns[3].label, "");
}

TEST_F(CountTableBooksTest, LengthBalancerEdges) {
    make({{"A", words(100), 0}, {"B", words(300), 0}});
    CountTable table = chapter_length_balancer(*library, book, std::nullopt);
    // With two chapters the upper one is the median, so 100 / 300 is rounded to 0.33 and the
    // longer chapter is 1× by definition.
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"0.33×", "1×"}));
    EXPECT_EQ(table.summary, "Median chapter is 300 words. 1 chapter is well outside it.");

    std::string first;
    {
        // The lock is held just for reading the id and is released before the table function gets
        // the library.
        auto lock = library->lock();
        first = store::chapter_ids(lock.connection(), book).at(0);
    }
    // The open chapter's unsaved text is measured instead of the stored one.
    Document live{{DocBlock{.runs = {TextRun{.text = "one two three"}}}}};
    table = chapter_length_balancer(*library, book, LiveChapter{first, live});
    EXPECT_EQ(column(table, 1)[0], "3");

    make({{"Empty", "", 0}, {"Blank", "<p> </p>", 0}});
    table = chapter_length_balancer(*library, book, std::nullopt);
    // With a median of 0 words there is nothing to divide by, so each chapter is given 1× and the
    // summary says there is nothing to measure.
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"1×", "1×"}));
    EXPECT_EQ(table.summary, "No chapters to measure yet.");
    make({{"Only", words(5), 0}});
    table = chapter_length_balancer(*library, book, std::nullopt);
    // A single chapter still gets its row, together with the text that two are needed.
    EXPECT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.empty, "Need at least 2 chapters to balance lengths.");
    EXPECT_EQ(testing::failure([&] { chapter_length_balancer(*library, "gone", std::nullopt); }),
              "That book isn't in your library anymore.");
}

TEST_F(CountTableBooksTest, CsvFileReadBackByPython) {
    make({{"One", words(3), 0}});
    // Each cell tests one rule. "=cmd" gets an apostrophe so a spreadsheet doesn't run it as a
    // formula, while "-12" stays as it is because it is a number. The comma, quotes and line break
    // need CSV quoting, and Zoë needs UTF-8.
    const CountTable table = new_table("T", "S", "", {{"Name", false}, {"Note", false}},
                                       {{"=cmd", "-12"}, {"a, b", "say \"hi\"\nbye"}, {"Zoë", ""}}, std::nullopt);
    const std::string path = folder.file("table.csv");
    write_csv(*library, table, path);
    const std::string script = folder.file("read.py");
    // newline='' leaves line breaks inside quoted cells to the csv reader, and ensure_ascii=False
    // prints Zoë as it is instead of as an escape.
    testing::write_file(script,
                        "import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f)), ensure_ascii=False))\n");
    EXPECT_EQ(testing::run("python3 '" + script + "' '" + path + "'"),
              R"([["Name", "Note"], ["'=cmd", "-12"], ["a, b", "say \"hi\"\nbye"], ["Zoë", ""]])"
              "\n");
    // Writing to the library's own file is refused, as it would replace the open database with the
    // table.
    EXPECT_EQ(testing::failure([&] { write_csv(*library, table, folder.file("library.sqlite")); }),
              "Choose a different file. This one belongs to the open library.");
}

}  // namespace
}  // namespace quenbar::count_table
