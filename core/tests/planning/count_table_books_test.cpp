// The character screen time and chapter length tables of a book, and a table
// written as a CSV file that Python's csv reader takes back as the rows.

#include <gtest/gtest.h>

#include "bible/bible.h"
#include "planning/count_table.h"
#include "planning/count_table_books.h"
#include "localization/localization.h"
#include "store/queries.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace quenbar::count_table {
namespace {

using testing::TempDir;

// Builds one paragraph of exactly n words, so that chapter lengths in the cases below are known in
// advance. Zero gives an empty paragraph.
std::string words(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += i == 0 ? "w" : " w";
    return "<p>" + text + "</p>";
}

class CountTableBooksTest : public ::testing::Test {
protected:
    // Declared before the library so that it is destroyed after it: members go in reverse order,
    // and the database should be closed before its folder is removed.
    TempDir folder;
    std::shared_ptr<store::Library> library = store::open_library(folder.file("library.sqlite"));
    std::string book;

    // The language is process-wide. Resetting it here rather than at the end of a test also covers
    // a test that stops early, so later cases still see English texts.
    void TearDown() override { localization::set_language("en"); }

    // Arabic-Indic digits are U+0660..U+0669, two bytes each in UTF-8.
    static bool has_arabic_digit(const std::string& text) {
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty text. The cast matters where char is signed, since bytes from 0xa0 up would then
        // compare as negative.
        for (size_t i = 0; i + 1 < text.size(); ++i)
            if (text[i] == '\xd9' && static_cast<unsigned char>(text[i + 1]) >= 0xa0 &&
                static_cast<unsigned char>(text[i + 1]) <= 0xa9)
                return true;
        return false;
    }

    // Creates a further book and points the fixture at it. Earlier books stay in the library, so a
    // test may call this repeatedly, but characters added before belong to the previous book.
    void make(const std::vector<store::NewChapter>& chapters) {
        auto lock = library->lock();
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "B", .manuscript_language = "en"},
                                        chapters, 1);
    }
    // Uses the current book, so make has to be called first.
    void character(const std::string& name, const std::string& aliases = "") {
        auto lock = library->lock();
        bible::insert_entry(lock.connection(), book, EntryType::character, name, {{"aliases", aliases}});
    }
    static std::vector<std::string> column(const CountTable& table, size_t index) {
        std::vector<std::string> cells;
        for (const auto& row : table.rows) cells.push_back(row.at(index));
        return cells;
    }
};

TEST_F(CountTableBooksTest, ScreenTimeSortsByMentionsThenLoweredName) {
    // Both Anna (1 + 2 + 3 + 1) and bea (2 + 3 + 0 + 2) come to 7 mentions. The tie is settled by
    // name, which puts Anna first although bea was entered first.
    make({{"One", "<p>bea bea Anna</p>", 0}, {"Two", "<p>Anna Anna bea bea bea</p>", 0}, {"Storm", "<p>Anna Anna Anna Cy Cy</p>", 0},
          {"Four", "<p>Anna bea bea</p>", 0}, {"Five", "<p>Q</p>", 0}});
    character("bea");
    character("Anna");
    character("Cy", "C");
    character("Ghost");
    const CountTable table = character_screen_time(*library, book, std::nullopt);
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Anna", "bea", "Cy", "Ghost"}));
    // Cells are name, kind, mentions, chapters with a mention, and the first such chapter with its
    // number.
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
    // The summary speaks of missing entries and the empty text of missing chapters; both can be
    // present at once.
    CountTable table = character_screen_time(*library, book, std::nullopt);
    EXPECT_EQ(table.summary, "No story bible entries to count.");
    EXPECT_EQ(table.empty, "Add chapters to track character screen time.");
    character("A1");
    character("B2");
    // With no chapters, both characters count as never mentioned, which also brings out the plural
    // wording.
    EXPECT_EQ(character_screen_time(*library, book, std::nullopt).summary,
              "2 story-bible entries are never mentioned in the manuscript.");
}

TEST_F(CountTableBooksTest, LengthBalancerAgainstTheUpperMedian) {
    make({{"A", words(1000), 0}, {"B", words(1000), 0}, {"C", words(2000), 0}, {"D", words(400), 0},
          {"E", words(1600), 0}, {"F", words(500), 0}});
    // Counts sorted: 400 500 1000 1000 1600 2000; index 3 gives 1000.
    const CountTable table = chapter_length_balancer(*library, book, std::nullopt);
    EXPECT_EQ(column(table, 0)[2], "3. C");
    EXPECT_EQ(column(table, 1)[2], "2000");
    // Each ratio is the chapter's words over the median of 1000. The bounds are uneven: exactly 2×
    // is already marked much longer, while exactly 0.5× is not yet much shorter and 0.4× is.
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"1×", "1×", "2×", "0.4×", "1.6×", "0.5×"}));
    EXPECT_EQ(column(table, 3), (std::vector<std::string>{"", "", "much longer", "much shorter", "", ""}));
    EXPECT_EQ(table.summary, "Median chapter is 1,000 words. 2 chapters are well outside it.");
    EXPECT_FALSE(table.empty);
    EXPECT_EQ(table.columns[3].label, "");
}

TEST_F(CountTableBooksTest, LengthBalancerEdges) {
    make({{"A", words(100), 0}, {"B", words(300), 0}});
    CountTable table = chapter_length_balancer(*library, book, std::nullopt);
    // For two chapters the upper median is the larger, 300, so the shorter one is 100 / 300, shown
    // as 0.33×, and is the one counted as outside.
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"0.33×", "1×"}));
    EXPECT_EQ(table.summary, "Median chapter is 300 words. 1 chapter is well outside it.");

    std::string first;
    {
        // The block limits the lock to this lookup, so it is released before the table is built.
        auto lock = library->lock();
        first = store::chapter_ids(lock.connection(), book).at(0);
    }
    // The open chapter's unsaved text is measured instead of the stored one.
    Document live{{DocBlock{.runs = {TextRun{.text = "one two three"}}}}};
    table = chapter_length_balancer(*library, book, LiveChapter{first, live});
    EXPECT_EQ(column(table, 1)[0], "3");

    make({{"Empty", "", 0}, {"Blank", "<p> </p>", 0}});
    table = chapter_length_balancer(*library, book, std::nullopt);
    // With no words anywhere the median is zero. The ratio then shows as 1× in place of a division
    // by zero, and the summary says there is nothing to measure.
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"1×", "1×"}));
    EXPECT_EQ(table.summary, "No chapters to measure yet.");
    make({{"Only", words(5), 0}});
    table = chapter_length_balancer(*library, book, std::nullopt);
    // A single chapter still gets its row, along with the message that balancing needs two.
    EXPECT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.empty, "Need at least 2 chapters to balance lengths.");
    EXPECT_EQ(testing::failure([&] { chapter_length_balancer(*library, "gone", std::nullopt); }),
              "That book isn't in your library anymore.");
}

TEST_F(CountTableBooksTest, InArabicTheShownTablesTakeArabicDigitsAndTheExportsKeepTheirBytes) {
    make({{"Day 1", words(1000), 0}, {"Day 2", words(2000), 0}, {"Day 3", words(400), 0}});
    character("R2");
    // The English tables must be built before the language changes, because the texts are made at
    // the time of the call.
    const CountTable length_en = chapter_length_balancer(*library, book, std::nullopt);
    const CountTable screen_en = character_screen_time(*library, book, std::nullopt);
    localization::set_language("ar");
    const CountTable length = chapter_length_balancer(*library, book, std::nullopt);
    const CountTable screen = character_screen_time(*library, book, std::nullopt);

    // Only the generated chapter number changes digits; the 2 in the title is the writer's own
    // text and stays. The character name R2 below is kept for the same reason.
    EXPECT_EQ(length.rows[1][0], "\u0662. Day 2");
    EXPECT_EQ(length.rows[1][1], "\u0662\u0660\u0660\u0660");
    // The decimal point changes as well: U+066B is the Arabic decimal separator. The ratio is 400
    // over the median of 1000.
    EXPECT_EQ(length.rows[2][2], "\u0660\u066b\u0664\u00d7");
    EXPECT_EQ(screen.rows[0][0], "R2");
    EXPECT_EQ(screen.rows[0][2], "\u0660");
    EXPECT_TRUE(screen.rows[0][3].starts_with("\u0660 ")) << screen.rows[0][3];
    EXPECT_EQ(screen.summary.find_first_of("0123456789"), std::string::npos) << screen.summary;

    // The copy and the CSV hold the figures as before: Latin digits, no grouping.
    for (const auto* table : {&length, &screen}) {
        EXPECT_FALSE(has_arabic_digit(table->csv)) << table->csv;
    }
    // The search stops at the comma after the ratio, so the translated wording of the last cell
    // does not affect it.
    EXPECT_NE(length.csv.find("\r\n2. Day 2,2000,2\u00d7,"), std::string::npos) << length.csv;
    EXPECT_NE(length.text.find("\n2. Day 2\t2000\t2\u00d7\t"), std::string::npos) << length.text;
    EXPECT_NE(screen.csv.find("R2,"), std::string::npos) << screen.csv;
    EXPECT_NE(screen.text.find("R2\t"), std::string::npos) << screen.text;
    // The heading row of the CSV must equal the one made in English, so the export's columns keep
    // their names in any interface language tried here.
    EXPECT_EQ(screen.csv.substr(0, screen.csv.find("\r\n")), screen_en.csv.substr(0, screen_en.csv.find("\r\n")));
    EXPECT_EQ(length_en.rows[1][1], "2000");
}

TEST_F(CountTableBooksTest, CsvFileReadBackByPython) {
    make({{"One", words(3), 0}});
    // The cells cover what a CSV writer can get wrong: a leading equals sign, a negative number, a
    // comma, quotes, a line break inside a cell, a non-ASCII letter and an empty cell.
    const CountTable table = new_table("T", "S", "", {{"Name", false}, {"Note", false}},
                                       {{"=cmd", "-12"}, {"a, b", "say \"hi\"\nbye"}, {"Zoë", ""}}, std::nullopt);
    const std::string path = folder.file("table.csv");
    write_csv(*library, table, path);
    const std::string script = folder.file("read.py");
    // newline='' hands the line ends to the csv reader unchanged, which it needs to tell a break
    // inside a quoted cell from the end of a row.
    testing::write_file(script,
                        "import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f)), ensure_ascii=False))\n");
    // "=cmd" comes back with an apostrophe in front, which keeps a spreadsheet from running it as
    // a formula. "-12" also starts with a formula character but is a plain number, so it is left
    // alone.
    EXPECT_EQ(testing::run("python3 '" + script + "' '" + path + "'"),
              R"([["Name", "Note"], ["'=cmd", "-12"], ["a, b", "say \"hi\"\nbye"], ["Zoë", ""]])"
              "\n");
    // Exporting over the open library's own database file is refused, since that would replace the
    // library with the table.
    EXPECT_EQ(testing::failure([&] { write_csv(*library, table, folder.file("library.sqlite")); }),
              "Choose a different file. This one belongs to the open library.");
}

}  // namespace
}  // namespace quenbar::count_table
