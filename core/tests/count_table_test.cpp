/*
 * Checks the two written forms of a counted table: a plain text with a summary, a blank line and
 * tab-separated cells, and a CSV text with CRLF between records. The first tests build a table
 * through new_table and compare the finished strings and the fields carried along with it. The
 * later ones test the rules for a single CSV field through csv_record, then write a whole table to
 * a temporary file and have Python's csv module parse it.
 */
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include "count_table.h"
#include "export/csv.h"

namespace quenbar::count_table {
namespace {

using testing::TempDir;

TEST(CountTableTest, TextIsSummaryBlankLineAndTabSeparatedCells) {
    const auto table = new_table("Lengths", "Per chapter", "3 chapters", {{"Chapter", false}, {"Words", true}},
                                 {{"One", "1200"}, {"Two", "800"}}, std::nullopt);
    EXPECT_EQ(table.text, "3 chapters\n\nChapter\tWords\nOne\t1200\nTwo\t800");
    EXPECT_EQ(table.csv, "Chapter,Words\r\nOne,1200\r\nTwo,800");
    EXPECT_EQ(table.columns, (std::vector<CountColumn>{{"Chapter", false}, {"Words", true}}));
    EXPECT_EQ(table.title, "Lengths");
    EXPECT_EQ(table.subtitle, "Per chapter");
    EXPECT_FALSE(table.empty.has_value());
}

// Line breaks stand between lines, not after them, so a table without rows ends with its header.
// The blank second column name still gets its separator, hence the trailing tab and the trailing
// comma.
TEST(CountTableTest, WithoutRowsOnlyTheHeaderRemains) {
    const auto table = new_table("T", "S", "Nothing yet", {{"Name", false}, {"", false}}, {}, "Add chapters.");
    EXPECT_EQ(table.text, "Nothing yet\n\nName\t");
    EXPECT_EQ(table.csv, "Name,");
    EXPECT_EQ(table.empty, "Add chapters.");
}

TEST(CountTableTest, CellsGoIntoTheTextAsTheyAre) {
    const auto table = new_table("T", "S", "s", {{"A", false}}, {{" =x, \"y\" "}}, std::nullopt);
    EXPECT_EQ(table.text, "s\n\nA\n =x, \"y\" ");
}

TEST(CsvTest, FieldsAreGuardedAndQuoted) {
    // A cell starting with =, @ or a tab gets a leading apostrophe, as does one starting with + or
    // - unless it is a finite number: -12 stays, while +1e999 overflows a double and is guarded.
    // The guard comes before the quoting, so =a,b first becomes '=a,b and is then wrapped in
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
    // With newline='' Python hands line breaks to the csv module untouched; otherwise the lone \r
    // cell would be read as \n.
    const std::string script =
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    print(json.dumps(list(csv.reader(f)), ensure_ascii=True))\n";
    testing::write_file(dir.file("read.py"), script);
    const std::string parsed = testing::run("python3 '" + dir.file("read.py") + "' '" + dir.file("table.csv") + "'");
    // ensure_ascii keeps the expected output plain ASCII, with the emoji as a surrogate pair. The
    // guarding apostrophes are part of the written data, so they come back too.
    EXPECT_EQ(parsed,
              "[[\"Chapter\", \"Words\", \"Note\"], [\"One, the start\", \"1200\", \"say \\\"hi\\\"\"], "
              "[\"two\\nlines\", \"-4.5\", \"'=HYPERLINK(\\\"x\\\")\"], [\"\\u00e9\\ud83d\\ude42\", \"\", \"'\\r\"]]\n");
}

}  // namespace
}  // namespace quenbar::count_table
