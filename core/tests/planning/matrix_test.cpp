/*
 * Covers the chapter matrix from the stored column set to the CSV: reading damaged sets, ordering,
 * moving, hiding and deleting columns, editing cells, building the view and exporting it.
 * MatrixTest keeps a three-chapter book in a library file on disk, so the sqlite3 command-line
 * tool can read what was stored apart from the code under test. A typical test edits through the
 * matrix functions, then rebuilds the view or reads the file. The interface language is
 * process-wide and is reset after each fixture test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/failure.h"
#include "support/temp_dir.h"

#include "localization/localization.h"
#include "planning/matrix.h"
#include "planning/matrix_builder.h"
#include "planning/matrix_columns.h"
#include "planning/matrix_export.h"
#include "store/library.h"
#include "store/queries.h"

namespace quenbar::matrix {
namespace {

using testing::failure;
using testing::read_file;
using testing::run;
using testing::sqlite3_cli;
using testing::TempDir;

std::vector<std::string> labels(const std::vector<Column>& columns) {
    std::vector<std::string> out;
    for (const auto& c : columns) out.push_back(c.label);
    return out;
}

TEST(MatrixColumns, DamagedSetsReadAsEmpty) {
    // No value, text that isn't JSON, JSON that isn't an object, and an object with members of the
    // wrong type all have to leave the twelve built-in columns in place. The string under hidden
    // isn't taken for a one-element list.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(), std::optional<std::string>("not json"), std::optional<std::string>("[1]"),
          std::optional<std::string>("{\"custom\":5,\"order\":null,\"hidden\":\"words\"}")}) {
        const auto set = parse_object(text);
        EXPECT_EQ(ordered_columns(set).size(), 12u) << text.value_or("NULL");
        EXPECT_TRUE(custom_columns(set).empty());
        EXPECT_TRUE(string_elements(set, "hidden").empty());
    }
}

TEST(MatrixColumns, StoredOrderFirstThenTheRestInDefaultOrder) {
    // Walking through order: notes is taken, nothing names no column, the second notes is a
    // repeat, 7 isn't a string, title is taken. The ten other built-in columns follow, then the
    // custom ones, 14 in all.
    const auto set = parse_object(
        R"({"order":["notes","nothing","notes",7,"title"],
            "custom":[{"id":"c_a","label":"A"},{"id":"c_b"},{"id":"words","label":"Twin"},{"id":"c_c","label":"C"}]})");
    EXPECT_EQ(labels(ordered_columns(set)),
              (std::vector<std::string>{"Notes", "Chapter", "#", "Words", "Tension", "Status", "POV", "In scene",
                                        "Location", "Story day", "Synopsis", "Threads", "A", "C"}));
    // The element without a label is skipped; the one sharing a built-in id is never listed.
    EXPECT_EQ(custom_columns(set).size(), 3u);
    EXPECT_EQ(ordered_custom_ids(set), (std::vector<std::string>{"c_a", "c_c"}));
}

TEST(MatrixColumns, Slugs) {
    // Letters are lowercased and each run of anything but ASCII letters and digits becomes one
    // hyphen, with none at either end. So the é and the space in Café au lait give one hyphen, and
    // the leading Ü of Ünïcode vanishes. The result is cut at 32 characters, and column stands in
    // when nothing is left.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Mood", "mood"},
        {"Time of day", "time-of-day"},
        {"Café au lait", "caf-au-lait"},
        {"!!!", "column"},
        {std::string(40, 'x'), std::string(32, 'x')},
        {"R2-D2 / C3PO", "r2-d2-c3po"},
        {"Ünïcode", "n-code"},
    };
    for (const auto& [name, slug] : cases) EXPECT_EQ(column_slug(name), slug) << name;
}

TEST(MatrixStatus, WordsReadExactly) {
    EXPECT_EQ(parse_status("writing"), ChapterStatus::writing);
    EXPECT_EQ(parse_status("revised"), ChapterStatus::revised);
    EXPECT_EQ(parse_status("final"), ChapterStatus::final);
    // Matching is case-sensitive and an unknown word falls back to draft, so a bad stored status
    // doesn't stop the chapter from being read.
    for (const char* other : {"draft", "Final", "", "done"}) EXPECT_EQ(parse_status(other), ChapterStatus::draft) << other;
}

// Gives each test a book of three chapters in a library file of its own. Member order matters:
// library_path needs dir and library needs library_path, and since members are destroyed in
// reverse, the library handle goes before the directory.
class MatrixTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string library_path = dir.file("library.sqlite");
    std::shared_ptr<store::Library> library = store::open_library(library_path);
    std::string book;
    std::vector<std::string> chapters;

    void SetUp() override {
        auto lock = library->lock();
        // The word counts add up to 12356. The closing 1 is the creation time, so an updated_at of
        // 1 later means the book wasn't touched.
        book = store::create_project_tx(lock.connection(), store::NewProject{.title = "Dune", .manuscript_language = "en"},
                                        {{"One", "", 12345}, {"Two", "", 10}, {"Three", "", 1}}, 1);
        chapters = store::chapter_ids(lock.connection(), book);
    }
    // Runs after a failed assertion too, so a test may switch the language and leave it.
    void TearDown() override { localization::set_language("en"); }

    // Holds the lock for one statement and lets it go on return, so the matrix functions can be
    // called straight after.
    void sql(const std::string& statement, const std::vector<store::Param>& params = {}) {
        auto lock = library->lock();
        store::execute(lock.connection(), statement, params);
    }
    void add_thread(const std::string& id, const std::string& title, int position) {
        sql("INSERT INTO plot_thread (id,project_id,title,position,created_at,updated_at) VALUES (?1,?2,?3,?4,1,1)",
            {id, book, title, position});
    }
    void link(const std::string& chapter, const std::string& thread) {
        sql("INSERT INTO chapter_thread_link (id,chapter_id,thread_id,created_at) VALUES (?1,?2,?3,1)",
            {chapter + thread, chapter, thread});
    }
    // The tool ends its output with a newline, which is why the expected values do too;
    // parse_object accepts it. With one book per library the query needs no WHERE.
    std::string stored_set() { return sqlite3_cli(library_path, "SELECT matrix_columns FROM project"); }
    ChapterMatrix view(const std::optional<std::string>& filter = std::nullopt) {
        return matrix_view(*library, book, filter);
    }
    std::vector<std::string> shown_ids(const ChapterMatrix& matrix) {
        std::vector<std::string> ids;
        for (const auto& c : matrix.columns) ids.push_back(c.id);
        return ids;
    }
};

TEST_F(MatrixTest, AddingColumnsGivesUniqueIdsAndACompactSortedSet) {
    add_column(*library, book, "Mood");
    // Labels may repeat but ids may not, so the second Mood becomes c_mood-2.
    add_column(*library, book, "Mood");
    add_column(*library, book, "  Time of day ");
    // The move writes out the full order, which is why all 15 columns are listed below although
    // only one moved.
    move_column(*library, book, "title", "index");
    set_column_hidden(*library, book, "words");
    // sqlite3 reads what is stored: no spaces, keys of every object in byte order.
    EXPECT_EQ(stored_set(),
              "{\"custom\":[{\"id\":\"c_mood\",\"label\":\"Mood\"},{\"id\":\"c_mood-2\",\"label\":\"Mood\"},"
              "{\"id\":\"c_time-of-day\",\"label\":\"Time of day\"}],\"hidden\":[\"words\"],"
              "\"order\":[\"title\",\"index\",\"words\",\"tension\",\"status\",\"pov\",\"characters\",\"location\","
              "\"storyDate\",\"synopsis\",\"threads\",\"notes\",\"c_mood\",\"c_mood-2\",\"c_time-of-day\"]}\n");
    add_column(*library, book, "Mood");
    // A blank name adds nothing, so the count below is 4 and not 5.
    add_column(*library, book, " \t ");
    const auto custom = custom_columns(parse_object(stored_set()));
    ASSERT_EQ(custom.size(), 4u);
    EXPECT_EQ(custom[3].id, "c_mood-3");
    // Column operations leave the book's time alone.
    EXPECT_EQ(sqlite3_cli(library_path, "SELECT updated_at FROM project"), "1\n");
}

TEST_F(MatrixTest, UnknownBookFails) {
    // Column edits, the view and the export must all report a missing book the same way, and the
    // export must do so without leaving a file.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { add_column(*library, "nope", "Mood"); }, [&] { set_column_hidden(*library, "nope", "words"); },
             [&] { move_column(*library, "nope", "words", "index"); }, [&] { delete_column(*library, "nope", "c_x"); },
             [&] { matrix_view(*library, "nope", std::nullopt); },
             [&] { export_csv(*library, "nope", std::nullopt, dir.file("x.csv")); }})
        EXPECT_EQ(failure(call), "That book isn't in your library anymore.");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.csv")));
}

TEST_F(MatrixTest, MovingLandsBeforeOrAfterTheTarget) {
    // index, title, words, tension: moving the first before the third passes it.
    move_column(*library, book, "index", "words");
    auto order = string_elements(parse_object(stored_set()), "order");
    // The moves here stay within the first four; the size check further down catches a column lost
    // or listed twice.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"title", "words", "index", "tension"}));
    // tension now stands to the right of words, so it lands before it rather than after.
    move_column(*library, book, "tension", "words");
    order = string_elements(parse_object(stored_set()), "order");
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"title", "tension", "words", "index"}));
    EXPECT_EQ(order.size(), 12u);
    const std::string before = stored_set();
    // An unknown id on either side makes the move do nothing, down to the stored bytes.
    move_column(*library, book, "nothing", "words");
    move_column(*library, book, "words", "nothing");
    EXPECT_EQ(stored_set(), before);
}

TEST_F(MatrixTest, HidingAndShowing) {
    add_column(*library, book, "Mood");
    // The chapter title can't be hidden and an unknown id is ignored; neither ends up in the
    // stored hidden list, as the last check shows.
    set_column_hidden(*library, book, "title");
    set_column_hidden(*library, book, "nothing");
    // threads is missing because the book has no plot threads; the exports below gain or lose that
    // column the same way.
    EXPECT_EQ(shown_ids(view()), (std::vector<std::string>{"index", "title", "words", "status", "pov", "location",
                                                           "storyDate", "synopsis", "notes", "c_mood"}));
    set_column_hidden(*library, book, "c_mood");
    set_column_hidden(*library, book, "words");
    const auto matrix = view();
    EXPECT_EQ(shown_ids(matrix), (std::vector<std::string>{"index", "title", "status", "pov", "location", "storyDate",
                                                           "synopsis", "notes"}));
    // The menu lists hidden columns too, with words still at index 2, so a hidden one can be
    // brought back.
    EXPECT_FALSE(matrix.menu[2].shown);
    EXPECT_EQ(matrix.menu.back().id, "c_mood");
    EXPECT_FALSE(matrix.menu.back().shown);
    EXPECT_EQ(matrix.menu.back().deleteTooltip, "Delete Mood and its values");
    // A hidden column's values keep their place in every row.
    EXPECT_EQ(matrix.rows[0].custom.size(), 1u);
    // set_column_hidden toggles: the earlier call hid words, this one shows it again and takes its
    // id out of the list.
    set_column_hidden(*library, book, "words");
    EXPECT_TRUE(view().menu[2].shown);
    EXPECT_EQ(string_elements(parse_object(stored_set()), "hidden"), (std::vector<std::string>{"c_mood"}));
}

TEST_F(MatrixTest, DeletingAColumnStripsItsKeyAndLeavesOtherRowsAlone) {
    add_column(*library, book, "Mood");
    add_column(*library, book, "Weather");
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::custom{"c_mood", "grim"}});
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::custom{"c_weather", "rain"}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::custom{"c_weather", "sun"}});
    set_column_hidden(*library, book, "c_mood");
    // Chapters 2 and 3 have no c_mood value, so every column of their rows must come through the
    // deletion unchanged.
    const std::string other_rows = "SELECT * FROM chapter WHERE position > 0 ORDER BY position";
    const std::string others_before = sqlite3_cli(library_path, other_rows);

    delete_column(*library, book, "status");  // built in: nothing changes
    delete_column(*library, book, "c_mood");
    // The temporary lock lives to the end of the full expression, so it covers the whole query.
    const auto rows = store::collect_rows(library->lock().connection(),
                                          "SELECT matrix_fields FROM chapter ORDER BY position", {}, store::text_column);
    EXPECT_EQ(rows, (std::vector<std::string>{"{\"c_weather\":\"rain\"}", "{\"c_weather\":\"sun\"}", "{}"}));
    EXPECT_EQ(sqlite3_cli(library_path, other_rows), others_before);
    // The id has to go from both custom and hidden, where the toggle above put it.
    EXPECT_EQ(stored_set().find("c_mood"), std::string::npos);
    // A missing order is written as null, as the set is read back.
    EXPECT_NE(stored_set().find("\"order\":null"), std::string::npos);
    EXPECT_EQ(view().rows[0].custom, (std::vector<std::string>{"rain"}));
}

TEST_F(MatrixTest, CellEdits) {
    add_column(*library, book, "Mood");
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::pov{""}});  // no card yet: one is made, the field NULL
    // The new card takes the chapter's title. quote() is there because the tool prints NULL and
    // empty text alike.
    EXPECT_EQ(sqlite3_cli(library_path, "SELECT title,quote(pov_character) FROM outline_card"), "Two|NULL\n");
    // Point of view and synopsis lose their outer spaces, while notes and non-blank custom values
    // are kept as typed.
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::pov{"  Paul "}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::location{"Arrakis"}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::storyDay{"Day 3"}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::status{ChapterStatus::revised}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::notes{"  cut  "}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::synopsis{"  The desert. "}});
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::custom{"c_mood", " x "}});
    // A blank custom value isn't stored, so this chapter's fields stay {}.
    set_cell(*library, chapters[2], MatrixEdit{MatrixEdit::custom{"c_mood", "  "}});
    auto row = view().rows[1];
    EXPECT_EQ(row.pov, "Paul");
    EXPECT_EQ(row.location, "Arrakis");
    EXPECT_EQ(row.storyDay, "Day 3");
    EXPECT_EQ(row.status, ChapterStatus::revised);
    EXPECT_EQ(row.statusLabel, "Revised");
    EXPECT_EQ(row.statusTone, Tone::info);
    EXPECT_EQ(row.notes, "  cut  ");
    EXPECT_EQ(row.synopsis, "The desert.");
    EXPECT_EQ(row.custom, (std::vector<std::string>{" x "}));
    EXPECT_EQ(sqlite3_cli(library_path, "SELECT status,matrix_fields FROM chapter ORDER BY position"),
              "draft|{}\nrevised|{\"c_mood\":\" x \"}\ndraft|{}\n");
    // Editing a cell moves the book's time, unlike the column operations.
    EXPECT_NE(sqlite3_cli(library_path, "SELECT updated_at FROM project"), "1\n");
    // A blanked value reads back as an empty string, so the row keeps one entry per custom column.
    set_cell(*library, chapters[1], MatrixEdit{MatrixEdit::custom{"c_mood", " "}});
    EXPECT_EQ(view().rows[1].custom, (std::vector<std::string>{""}));
}

TEST_F(MatrixTest, CellEditFailuresChangeNothing) {
    const std::string synopsis(4000, 's');
    // Length is measured after trimming: 4,000 characters plus the spaces and line break around
    // them still fit.
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::synopsis{"  " + synopsis + "\n"}});
    EXPECT_EQ(view().rows[0].synopsis, synopsis);
    // The snapshot includes updated_at, so a rejected edit mustn't move the book's time either.
    const std::string before = sqlite3_cli(library_path, "SELECT * FROM chapter; SELECT * FROM project");
    // The added é makes 4,001 characters, one over the limit.
    EXPECT_EQ(failure([&] { set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::synopsis{synopsis + "é"}}); }),
              "The chapter summary can contain up to 4,000 characters.");
    EXPECT_EQ(failure([&] { set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::custom{"c_none", "x"}}); }),
              "That matrix column is no longer in this book.");
    EXPECT_EQ(failure([&] { set_cell(*library, "gone", MatrixEdit{MatrixEdit::notes{"x"}}); }),
              "That chapter isn't in this book anymore.");
    EXPECT_EQ(sqlite3_cli(library_path, "SELECT * FROM chapter; SELECT * FROM project"), before);
}

TEST_F(MatrixTest, TheRecordOfABook) {
    // These values are damaged on purpose: -20 words count as 0, so the total is 12345 + 10 =
    // 12355; done reads as draft; the number under c_a shows as an empty cell.
    sql("UPDATE chapter SET word_count=-20, status='done', matrix_fields='{\"c_a\":5,\"c_b\":\"kept\"}' WHERE id=?1",
        {chapters[2]});
    // c_b has a number for its label and is skipped, so its value appears nowhere; c_a and c_b2
    // remain, each with an empty cell.
    sql("UPDATE project SET matrix_columns=?1",
        {std::string(R"({"custom":[{"id":"c_a","label":"A"},{"id":"c_b","label":7},{"id":"c_b2","label":"B"}]})")});
    auto matrix = view();
    EXPECT_EQ(matrix.summary, "3 chapters \u00b7 12,355 words");
    EXPECT_EQ(matrix.threadsHint, "Add a plot thread to track it across chapters.");
    EXPECT_FALSE(matrix.empty);
    EXPECT_TRUE(matrix.threads.empty());
    ASSERT_EQ(matrix.rows.size(), 3u);
    EXPECT_EQ(matrix.rows[0].number, "1");
    EXPECT_EQ(matrix.rows[0].words, "12,345");
    EXPECT_EQ(matrix.rows[2].words, "0");
    EXPECT_EQ(matrix.rows[2].statusLabel, "Draft");
    EXPECT_EQ(matrix.rows[2].statusTone, Tone::muted);
    EXPECT_EQ(matrix.rows[2].custom, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(matrix.rows[2].threadTooltips.empty());
    EXPECT_EQ(shown_ids(matrix).back(), "c_b2");
    // The shown columns start with index, title, words, status, pov, so 4 is pov and 2 is words.
    EXPECT_EQ(matrix.columns[4].placeholder, "Who tells it");
    EXPECT_EQ(matrix.columns.back().deleteTooltip, "Delete the B column");
    EXPECT_FALSE(matrix.columns[2].editable);
    EXPECT_TRUE(matrix.columns.back().editable);

    // Going down to one chapter and then to none covers the singular and the zero form of the
    // summary.
    sql("DELETE FROM chapter WHERE id<>?1", {chapters[0]});
    EXPECT_EQ(view().summary, "1 chapter \u00b7 12,345 words");
    sql("DELETE FROM chapter");
    matrix = view();
    EXPECT_EQ(matrix.summary, "0 chapters \u00b7 0 words");
    // The message is the same when no filter is set.
    EXPECT_EQ(matrix.empty, "No chapters match this filter.");
}

TEST_F(MatrixTest, ThreadsAndTheFilter) {
    // The threads go in out of order, so the t1, t2, t3 order below can't come from insertion.
    add_thread("t2", "Spice", 1);
    add_thread("t1", "Revenge", 0);
    add_thread("t3", "Quiet", 2);
    link(chapters[0], "t2");
    link(chapters[0], "t1");
    link(chapters[2], "t2");
    auto matrix = view();
    EXPECT_FALSE(matrix.threadsHint);
    EXPECT_NE(std::find(shown_ids(matrix).begin(), shown_ids(matrix).end(), "threads"), shown_ids(matrix).end());
    EXPECT_EQ(matrix.rows[0].threadIds, (std::vector<std::string>{"t1", "t2"}));
    // There is one tooltip per thread of the book, linked or not, in thread order; the link only
    // decides the wording.
    EXPECT_EQ(matrix.rows[2].threadTooltips,
              (std::vector<std::string>{"Mark as advancing Revenge", "Remove from Spice", "Mark as advancing Quiet"}));

    matrix = view("t2");
    ASSERT_EQ(matrix.rows.size(), 2u);
    EXPECT_EQ(matrix.rows[1].title, "Three");
    // The summary still counts the whole book; the two rows shown have 12,346 of the 12,356 words.
    EXPECT_EQ(matrix.summary, "3 chapters \u00b7 12,356 words \u00b7 showing 2 on this thread");
    // A thread without chapters and an id that doesn't exist behave alike: no rows, and no error.
    for (const char* filter : {"t3", "unknown"}) {
        matrix = view(filter);
        EXPECT_TRUE(matrix.rows.empty()) << filter;
        EXPECT_EQ(matrix.empty, "No chapters match this filter.");
        EXPECT_EQ(matrix.summary, "3 chapters \u00b7 12,356 words \u00b7 showing 0 on this thread");
    }
}

TEST_F(MatrixTest, ChapterNumbersAndTheSummaryTakeTheInterfaceDigits) {
    add_thread("t2", "Spice", 1);
    link(chapters[0], "t2");
    localization::set_language("ar");
    const auto matrix = view("t2");
    ASSERT_EQ(matrix.rows.size(), 1u);
    EXPECT_EQ(matrix.rows[0].number, "\u0661");
    // The word total between the two ends isn't spelled out; the last check only requires that no
    // ASCII digit is left in it.
    EXPECT_TRUE(matrix.summary.starts_with("\u0663 chapters \u00b7 ")) << matrix.summary;
    EXPECT_TRUE(matrix.summary.ends_with(" \u00b7 showing \u0661 on this thread")) << matrix.summary;
    EXPECT_EQ(matrix.summary.find_first_of("0123456789"), std::string::npos) << matrix.summary;
}

TEST_F(MatrixTest, CsvInGermanAsPythonReadsIt) {
    localization::set_language("de");
    add_thread("t1", "Revenge", 0);
    add_thread("t2", "Spice", 1);
    link(chapters[0], "t2");
    link(chapters[0], "t1");
    link(chapters[1], "t2");
    add_column(*library, book, "Mood");
    add_column(*library, book, "Hidden");
    // This is the label, not an id, so it does nothing; the next call has the id c_hidden.
    set_column_hidden(*library, book, "Hidden");
    set_column_hidden(*library, book, "c_hidden");
    set_column_hidden(*library, book, "pov");
    // c_mood stands to the right of words, so it lands just before it.
    move_column(*library, book, "c_mood", "words");
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::custom{"c_mood", "=SUM(A1)"}});
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::custom{"c_hidden", "secret"}});
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::status{ChapterStatus::final}});
    set_cell(*library, chapters[0], MatrixEdit{MatrixEdit::notes{"a, \"b\"\nc"}});
    // Chapter Three isn't on thread t2, so this value must not show up in the filtered file.
    set_cell(*library, chapters[2], MatrixEdit{MatrixEdit::location{"Arrakis"}});
    // German grouping is for display only; the CSV below has 12345 without a separator.
    EXPECT_EQ(view().rows[0].words, "12.345");

    const std::string out = dir.file("Chapter Matrix.csv");
    export_csv(*library, book, std::string("t2"), out);
    const std::string bytes = read_file(out);
    EXPECT_EQ(bytes.substr(0, 3), "#,C");  // no byte-order mark
    // CRLF separates the records and none follows the last, while the line break inside the notes
    // stays a bare \n.
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    EXPECT_NE(bytes.back(), '\n');
    EXPECT_FALSE(std::filesystem::exists(out + ".partial"));

    testing::write_file(dir.file("read.py"),
                        "import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    print(json.dumps(list(csv.reader(f))))\n");
    // The status is written as the stored word, final, and not as its display label. Revenge comes
    // before Spice by thread order, though Spice was linked first. The hidden columns are left out
    // along with their values.
    EXPECT_EQ(run("python3 '" + dir.file("read.py") + "' '" + out + "'"),
              "[[\"#\", \"Chapter\", \"Mood\", \"Words\", \"Status\", \"Location\", \"Story day\", \"Synopsis\", "
              "\"Threads\", \"Notes\"], "
              "[\"1\", \"One\", \"'=SUM(A1)\", \"12345\", \"final\", \"\", \"\", \"\", \"Revenge; Spice\", "
              "\"a, \\\"b\\\"\\nc\"], "
              "[\"2\", \"Two\", \"\", \"10\", \"draft\", \"\", \"\", \"\", \"Spice\", \"\"]]\n");
}

TEST_F(MatrixTest, CsvOfABookWithoutChaptersIsTheHeaderAlone) {
    sql("DELETE FROM chapter");
    // A book without chapters isn't an error here; the labels of the shown columns are written and
    // nothing after them, not even a line break.
    export_csv(*library, book, std::nullopt, dir.file("m.csv"));
    EXPECT_EQ(read_file(dir.file("m.csv")), "#,Chapter,Words,Status,POV,Location,Story day,Synopsis,Notes");
}

TEST_F(MatrixTest, CsvRefusesTheLibraryAndItsSideFiles) {
    const std::string before = read_file(library_path);
    // The empty suffix is the library itself; the others are files SQLite keeps beside a database,
    // and overwriting one could damage it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        EXPECT_EQ(failure([&] { export_csv(*library, book, std::nullopt, library_path + suffix); }),
                  "Choose a different file. This one belongs to the open library.")
            << suffix;
        // A refused path mustn't leave a partial file beside the library.
        EXPECT_FALSE(std::filesystem::exists(library_path + suffix + ".partial"));
    }
    // A separate process reads the file, so this tests the database on disk and not just the open
    // connection.
    EXPECT_EQ(sqlite3_cli(library_path, "PRAGMA quick_check"), "ok\n");
    EXPECT_EQ(sqlite3_cli(library_path, "SELECT count(*) FROM chapter"), "3\n");
}

}  // namespace
}  // namespace quenbar::matrix
