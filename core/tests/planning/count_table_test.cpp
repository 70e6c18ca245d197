/*
 * Checks how new_table turns one set of string cells into several forms: rows and a summary for
 * display, tab-separated text for copying and CSV for export. Display strings follow the digits of
 * the interface language, while text and CSV keep the cells' own. csv_record is then tested alone,
 * and last a whole table goes through Python's csv module as an independent reader. The language
 * is shared process state, so the test that changes it sets English again.
 */
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include "planning/count_table.h"
#include "transfer/export/csv.h"
#include "localization/localization.h"

namespace quenbar::count_table {
namespace {

using testing::TempDir;

TEST(CountTableTest, TextIsSummaryBlankLineAndTabSeparatedCells) {
    const auto table = new_table("Lengths", "Per chapter", "3 chapters", {{"Chapter", false}, {"Words", true}},
                                 {{"One", "1200"}, {"Two", "800"}}, std::nullopt);
    // Line breaks separate the lines and don't end them, so text and CSV both stop right after the
    // last cell.
    EXPECT_EQ(table.text, "3 chapters\n\nChapter\tWords\nOne\t1200\nTwo\t800");
    EXPECT_EQ(table.csv, "Chapter,Words\r\nOne,1200\r\nTwo,800");
    EXPECT_EQ(table.columns, (std::vector<CountColumn>{{"Chapter", false}, {"Words", true}}));
    EXPECT_EQ(table.title, "Lengths");
    EXPECT_EQ(table.subtitle, "Per chapter");
    EXPECT_FALSE(table.empty.has_value());
}

TEST(CountTableTest, WithoutRowsOnlyTheHeaderRemains) {
    const auto table = new_table("T", "S", "Nothing yet", {{"Name", false}, {"", false}}, {}, "Add chapters.");
    // The second column has an empty label, so the trailing tab, like the trailing comma in the
    // CSV, is what still shows two columns.
    EXPECT_EQ(table.text, "Nothing yet\n\nName\t");
    EXPECT_EQ(table.csv, "Name,");
    EXPECT_EQ(table.empty, "Add chapters.");
}

TEST(CountTableTest, CellsGoIntoTheTextAsTheyAre) {
    const auto table = new_table("T", "S", "s", {{"A", false}}, {{" =x, \"y\" "}}, std::nullopt);
    EXPECT_EQ(table.text, "s\n\nA\n =x, \"y\" ");
}

TEST(CountTableTest, ShownFiguresTakeTheInterfaceDigitsWhileCopyAndCsvKeepTheCells) {
    // Only Words is flagged true, yet figures in Share and Most used are converted too, so the
    // flag doesn't decide it.
    const std::vector<ColumnShape> columns{{"Chapter", false}, {"Words", true}, {"Share", false}, {"Most used", false}};
    const std::vector<std::vector<std::string>> rows{{"3. Year 1984", "1200", "1.25\u00d7", "just (3), so (12)"},
                                                     {"R2", "7 of 9", "37%", "A4 paper"}};
    const std::string summary = "2 runs. \"b2\" leads at 0.5.";
    const auto english = new_table("T", "S", summary, columns, rows, std::nullopt);
    EXPECT_EQ(english.rows, rows);
    EXPECT_EQ(english.summary, summary);

    localization::set_language("ar");
    const auto arabic = new_table("T", "S", summary, columns, rows, std::nullopt);
    localization::set_language("en");
    EXPECT_EQ(arabic.csv, english.csv);
    EXPECT_EQ(arabic.text, english.text);
    // Titles, names and quoted words are the writer's own and keep their digits.
    EXPECT_EQ(arabic.rows[0], (std::vector<std::string>{"\u0663. Year 1984", "\u0661\u0662\u0660\u0660",
                                                         "\u0661\u066b\u0662\u0665\u00d7",
                                                         "just (\u0663), so (\u0661\u0662)"}));
    EXPECT_EQ(arabic.rows[1], (std::vector<std::string>{"R2", "\u0667 of \u0669", "\u0663\u0667%", "A4 paper"}));
    EXPECT_EQ(arabic.summary, "\u0662 runs. \"b2\" leads at \u0660\u066b\u0665.");
}

TEST(CsvTest, FieldsAreGuardedAndQuoted) {
    // A field starting with =, @, a tab or a sign gets an apostrophe, unless the sign begins a
    // finite number. So -12 and -.5 pass, but "- 5" has a space in it and +1e999 overflows a
    // double. The apostrophe goes in before quoting: =a,b becomes '=a,b and only then gets its
    // quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"=SUM(A1)", "'=SUM(A1)"}, {"-12", "-12"},     {"+3.5", "+3.5"},     {"-1e3", "-1e3"},
        {"@home", "'@home"},       {"-", "'-"},         {"+inf", "'+inf"},    {"-nan", "'-nan"},
        {"+1e999", "'+1e999"},     {"-4.5", "-4.5"},    {"\tx", "'\tx"},      {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"=a,b", "\"'=a,b\""}, {"two\nlines", "\"two\nlines\""},
        {"", ""},                  {"plain", "plain"},  {"- 5", "'- 5"},     {"-.5", "-.5"},
    };
    for (const auto& [cell, written] : cases) EXPECT_EQ(export_::csv_record({cell}), written) << cell;
    EXPECT_EQ(export_::csv_record({"a", "b", ""}), "a,b,");
}

TEST(CsvTest, PythonReadsBackTheSameCells) {
    const std::vector<std::vector<std::string>> rows = {
        {"One, the start", "1200", "say \"hi\""}, {"two\nlines", "-4.5", "=HYPERLINK(\"x\")"}, {"é🙂", "", "\r"}};
    const auto table = new_table("T", "S", "s", {{"Chapter", false}, {"Words", true}, {"Note", false}}, rows,
                                 std::nullopt);
    TempDir dir;
    testing::write_file(dir.file("table.csv"), table.csv);
    // newline='' hands line breaks to the csv reader untouched; without it Python would turn the
    // lone \r cell into \n. ensure_ascii keeps encoding out of the output, so the emoji prints as
    // a surrogate pair.
    const std::string script =
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    print(json.dumps(list(csv.reader(f)), ensure_ascii=True))\n";
    testing::write_file(dir.file("read.py"), script);
    const std::string parsed = testing::run("python3 '" + dir.file("read.py") + "' '" + dir.file("table.csv") + "'");
    // To a CSV reader the apostrophe is plain data, so guarded cells come back with it.
    EXPECT_EQ(parsed,
              "[[\"Chapter\", \"Words\", \"Note\"], [\"One, the start\", \"1200\", \"say \\\"hi\\\"\"], "
              "[\"two\\nlines\", \"-4.5\", \"'=HYPERLINK(\\\"x\\\")\"], [\"\\u00e9\\ud83d\\ude42\", \"\", \"'\\r\"]]\n");
}

}  // namespace
}  // namespace quenbar::count_table
