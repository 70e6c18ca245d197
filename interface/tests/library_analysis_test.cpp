/*
 * Runs the offline report tools over small books made on the spot and compares single figures of
 * the reports with expected values. A test turns chapter texts into a stored book, runs a tool by
 * its id on that book, and reads a typed block out of the report at a fixed index. The
 * table-driven test goes one step further: each case carries a small function that picks the one
 * figure to compare. Texts have to be saved before a tool runs, since the tool is given just the
 * book's id and its inputs.
 */
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../core/tests/support/temp_dir.h"
#include "library_fixture.h"

namespace quenbar {
namespace {

class LibraryAnalysisTest : public LibraryFixture {
protected:
    ToolReport run(const std::string& book, const std::string& id, const std::vector<ToolInput>& inputs = {}) {
        return library->analysisRun(book, id, inputs);
    }
    // A book with the given chapter texts, in order.
    std::string book(const std::vector<std::string>& texts) {
        // A new book comes with one chapter, so the first text goes into that one and later texts
        // get a chapter of their own. With three texts, the loop fills the existing chapter and
        // then adds two.
        const ProjectSummary created = library->libraryCreateProject("Analysed");
        const std::string first = library->libraryChapterRows(created.id).front().id;
        std::optional<std::string> after;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string id = i == 0 ? first : library->libraryAddChapter(created.id, "Next", after).id;
            library->librarySaveText(id, texts[i]);
            // The next chapter is added after this one, which keeps the chapters in the order of
            // the texts. In the first round the value is still empty, but no chapter is added
            // then.
            after = id;
        }
        // A book always keeps one chapter; the file itself can lose it.
        if (texts.empty())
            testing::sqlite3_cli((folder / "library.sqlite").string(), "DELETE FROM chapter WHERE id = '" + first + "'");
        return created.id;
    }
};

template <typename T>
const T& block(const ToolReport& report, std::size_t i) {
    // A missing index or a block of another kind throws here, so a changed report layout ends the
    // test instead of reading the wrong data. The reference points into the report: keep the
    // report in a variable if the result is used beyond the same statement.
    return std::get<T>(report.blocks.at(i).value);
}

TEST_F(LibraryAnalysisTest, RefusesIdsOutsideTheCatalogue) {
    const std::string id = book({"Some words."});
    // Ids must match exactly. "Analysis:words" differs from a working id just by its capital, and
    // the word cloud exists under "publishing:", not under "analysis:".
    for (const char* tool : {"analysis:ai-continuity", "Analysis:words", "analysis:word-cloud", "analysis:progress"}) {
        try {
            run(id, tool);
            ADD_FAILURE() << tool;
        } catch (const CoreError& error) {
            EXPECT_EQ(error.kind(), CoreError::Kind::Refused) << tool;
            EXPECT_EQ(std::string(error.what()), "This tool is unavailable offline.") << tool;
        }
    }
    // An unknown book is refused too, even with a valid tool id.
    EXPECT_THROW(run("no-such-book", "analysis:words"), CoreError);
}

TEST_F(LibraryAnalysisTest, BookWithoutChaptersShowsEmptyStates) {
    const std::string id = book({});
    struct Case {
        const char* tool;
        const char* text;
    };
    // The texts are compared to the letter: the pacing message has no full stop, while the one for
    // "analysis:words" has.
    for (const Case& c : std::vector<Case>{{"publishing:word-cloud", "Add chapters to generate a word cloud."},
                                           {"analysis:velocity", "Add chapters to analyze writing velocity."},
                                           {"analysis:words", "No chapters yet."},
                                           {"analysis:pacing", "No chapters yet"},
                                           {"analysis:repetition", "Add chapters to detect repetition."},
                                           {"analysis:dialogue-tags", "Add chapters to analyze dialogue tags."}}) {
        const ToolReport report = run(id, c.tool);
        ASSERT_EQ(report.blocks.size(), 1u) << c.tool;
        EXPECT_EQ(block<ReportBlock::empty>(report, 0).text, c.text) << c.tool;
    }
    EXPECT_FALSE(run(id, "publishing:word-cloud").title);
    // Readability is the exception: with no chapters it still gives its cards, and the first one
    // reads 100.
    EXPECT_EQ(block<ReportBlock::stats>(run(id, "analysis:readability"), 0).cards.at(0).value, "100");
}

TEST_F(LibraryAnalysisTest, FrenchAndRussianWordsStayWhole) {
    // Both "café" and "москва" occur three times, one of them capitalised within each count or
    // more, so the totals below hold only if accented and Cyrillic letters are folded to lower
    // case and not treated as word breaks.
    const std::string id = book({"Le café était fermé. Le café rouvrira, dit-elle, après l'été. Café noir.",
                                 "Москва спит. Москва проснётся утром. Москва!"});
    // The report is held in a variable because the table below is a reference into it.
    const ToolReport cloudReport = run(id, "publishing:word-cloud");
    const auto& cloud = block<ReportBlock::table>(cloudReport, 0).table;
    std::vector<std::string> words;
    for (const auto& row : cloud.rows) words.push_back(row.at(0));
    EXPECT_EQ(words.at(0), "café");
    EXPECT_EQ(words.at(1), "москва");
    EXPECT_NE(std::find(words.begin(), words.end(), "проснётся"), words.end());

    const ToolReport vocabulary = run(id, "analysis:vocabulary");
    EXPECT_NE(block<ReportBlock::stats>(vocabulary, 0).cards.at(0).value, "0");
    const ToolReport repetition = run(id, "analysis:repetition");
    const auto& rows = block<ReportBlock::bars>(repetition, 2).rows;
    // "Le" also occurs twice in the first chapter but gets no row; just the two words used three
    // times do.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "café");
    // Three uses, all in one chapter.
    EXPECT_EQ(rows[0].value, "3× · 1ch");
    EXPECT_EQ(rows[1].label, "москва");
    // The search is part of a word in capitals, so it finds "москва" by a partial match that
    // ignores case. The input field below still shows the search as typed.
    const ToolReport frequency = run(id, "analysis:words", {{"search", "МОСК"}});
    EXPECT_EQ(block<ReportBlock::bars>(frequency, 4).rows.at(0).label, "москва");
    EXPECT_EQ(block<ReportBlock::field>(frequency, 1).value, "МОСК");
}

TEST_F(LibraryAnalysisTest, WordCloudTableCopiesAndSavesItsCsv) {
    // The commas, quotation marks and equals sign sit right next to words, and "wandering" comes
    // twice, once with a capital, which puts it in the first row.
    const std::string id = book({"Wandering, the wanderer wandered: \"commas, quotes\" and =formulas wandering."});
    // The table is copied out, since the report it comes from is gone after this statement.
    const CountTable table = block<ReportBlock::table>(run(id, "publishing:word-cloud"), 0).table;
    EXPECT_EQ(table.text.substr(0, table.text.find('\n')), table.summary);
    EXPECT_NE(table.text.find("Word\tTimes used\tShare"), std::string::npos);
    const std::string path = (folder / "cloud.csv").string();
    library->countTableWriteCsv(table, path);
    // Python's csv module reads the file back, so the format is checked by a reader that shares no
    // code with the writer. Cells are joined with ";" and rows with "|", which gives one line to
    // compare.
    const std::string script =
        "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "print('|'.join(';'.join(r) for r in rows))";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(folder / "read.py") << script;
    FILE* pipe = ::popen(("python3 " + (folder / "read.py").string() + " " + path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The exit status is checked before the output, so a script that fails is reported as such and
    // not as a wrong table.
    ASSERT_EQ(::pclose(pipe), 0);
    std::string expected = "Word;Times used;Share";
    for (const auto& row : table.rows) expected += "|" + row.at(0) + ";" + row.at(1) + ";" + row.at(2);
    // The line break at the end comes from Python's print.
    EXPECT_EQ(output, expected + "\n");
    EXPECT_EQ(table.rows.at(0).at(0), "wandering");
}

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// One figure of a report, as the screen would show it.
using Pick = std::function<std::string(const ToolReport&)>;

Pick cell(std::size_t row, std::size_t column) {
    // The numbers are captured by value, because the returned function is called long after this
    // helper has returned. The same holds for the helpers below.
    return [=](const ToolReport& r) { return block<ReportBlock::table>(r, 0).table.rows.at(row).at(column); };
}
Pick row_value(std::size_t index, std::size_t row) {
    return [=](const ToolReport& r) { return block<ReportBlock::bars>(r, index).rows.at(row).value; };
}
Pick card(std::size_t index, std::size_t card) {
    return [=](const ToolReport& r) { return block<ReportBlock::stats>(r, index).cards.at(card).value; };
}
Pick column_line(std::size_t index, std::size_t line) {
    return [=](const ToolReport& r) {
        // Reads the first column of the block, whose detail has to be present.
        return block<ReportBlock::columns>(r, index).columns.at(0).detail->lines.at(line).text;
    };
}

TEST_F(LibraryAnalysisTest, EdgeCasesOfEachAnalysis) {
    struct Case {
        const char* what;
        const char* tool;
        std::string text;
        std::vector<ToolInput> inputs;
        // Selects the figure to compare; its indexes depend on the order of blocks, rows and cards
        // in that tool's report.
        Pick pick;
        std::string expected;
    };
    // Many texts sit right on a limit. 48 times "word " plus "end." makes 49 words, one more makes
    // 50. Three "He ran." among five sentences are 60 percent, among ten they are 30. One quoted
    // word out of four is 25 percent, two out of four are 50. 300 words at the typed speed of 100
    // take 3 minutes, whatever the other speed says. In "unkind ofx sort of" just "sort of"
    // counts, as the letters of "kind of" lie inside longer words.
    const std::vector<Case> cases{
        {"49 words are too short", "analysis:readability", repeat("word ", 48) + "end.", {}, row_value(1, 0),
         "Too short to analyze"},
        {"50 words are read", "analysis:readability", repeat("word ", 49) + "end.", {}, row_value(1, 0), "50w"},
        {"a fast share of 60 is fast", "analysis:velocity", "He ran. He ran. He ran. Calm. Calm.", {}, cell(0, 1), "Fast"},
        {"a fast share of 30 is medium", "analysis:velocity", "He ran. He ran. He ran. " + repeat("Calm. ", 7), {},
         cell(0, 1), "Medium"},
        {"a dialogue share of 25 is balanced", "analysis:dialogue", "\"One\" two three four.", {}, card(0, 2),
         "Balanced"},
        {"an empty quotation is prose", "analysis:dialogue", "He said \"\" twice.", {}, card(0, 0), "0%"},
        {"mixed marks make a quotation", "analysis:dialogue", "\u201COne two\" three four.", {}, card(0, 0), "50%"},
        {"a quotation over 2000 units is none", "analysis:dialogue", "\"" + repeat("a", 2001) + "\" b.", {},
         card(0, 0), "0%"},
        {"anaphora keeps the opening word", "analysis:rhetorical", "She ran away fast. She hid in the barn.",
         {{"device", "anaphora"}}, column_line(1, 0), "\"She \u2026\" repeated"},
        {"an alliteration is the run as written", "analysis:rhetorical", "Big bold Bears came.",
         {{"device", "alliterations"}}, column_line(1, 0), "\"Big bold Bears\""},
        {"a metaphor needs a concrete noun", "analysis:rhetorical", "Time is a river. Life is a journey.",
         {{"device", "metaphors"}}, column_line(1, 0), "\"Time is a river\""},
        {"no simile is counted in the plural", "analysis:rhetorical", "Plain words only.", {}, column_line(1, 0),
         "0 similes detected"},
        {"under a minute", "analysis:reading-time", repeat("word ", 237), {}, card(2, 0), "< 1 min"},
        {"a typed speed wins", "analysis:reading-time", repeat("word ", 300), {{"custom", "100"}, {"wpm", "350"}},
         card(2, 0), "3 min"},
        {"the filler step counts in table order", "analysis:filler-words",
         "very just very just really kind of everyday adjust", {}, cell(0, 3), "just (2), very (2), really (1)"},
        {"filler phrases are whole words", "analysis:filler-words", "unkind ofx sort of", {}, cell(0, 2), "1"},
    };
    for (const Case& c : cases) {
        // Each case gets a new book, so no text adds to the figures of another. A wrong value does
        // not stop the loop, and the case's description names it in the output.
        const std::string id = book({c.text});
        EXPECT_EQ(c.pick(run(id, c.tool, c.inputs)), c.expected) << c.what;
    }
}

TEST_F(LibraryAnalysisTest, EveryLocalToolDrawsOnTheSampleBook) {
    const std::string id = library->sampleBook().book.id;
    // The list is written out by hand, so a new tool is covered here only after its id is added.
    const std::vector<std::string> tools{
        "analysis:readability",  "analysis:difficulty",   "analysis:sentences",       "analysis:prose-rhythm",
        "analysis:vocabulary",   "analysis:vocab-complexity", "analysis:reading-time", "analysis:words",
        "analysis:repetition",   "analysis:passive",      "analysis:show-tell",       "analysis:sensory",
        "analysis:narrative-distance", "analysis:rhetorical", "analysis:dialogue-tags", "analysis:pacing",
        "analysis:dialogue",     "analysis:opening-lines", "analysis:lines",          "analysis:para-length",
        "analysis:sentence-starters", "analysis:filler-words", "analysis:velocity",   "publishing:word-cloud",
        "analysis:adverb-scanner"};
    for (const auto& tool : tools) {
        EXPECT_TRUE(bindings::isLocalAnalysisTool(tool)) << tool;
        const ToolReport report = run(id, tool);
        EXPECT_EQ(report.surfaceId, tool);
        // Stops the test before the first block is read from an empty list.
        ASSERT_FALSE(report.blocks.empty()) << tool;
        // A leading empty block would mean that the tool found nothing to show in the sample book.
        EXPECT_FALSE(std::holds_alternative<ReportBlock::empty>(report.blocks.front().value)) << tool;
    }
    EXPECT_EQ(run(id, "analysis:pacing").subtitle, library->libraryProjectCard(id).title);
}

}  // namespace
}  // namespace quenbar
