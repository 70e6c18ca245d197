/*
 * Checks that writing a cloud document to the SQLite store makes a book's rows match it. A test
 * edits the fixture's JSON document, and sometimes its stored rows, sends the document through one
 * locked transaction and reads the tables back with plain SQL. The remaining tests write an
 * unchanged document twice and try to claim a chapter that belongs to another book.
 */
#include <functional>

#include <gtest/gtest.h>

#include "support/cloud_book.h"

#include "store/connection.h"

namespace quenbar {
namespace {

using nlohmann::json;
using testing::CloudBook;

void write(CloudBook& fixture, const json& document, bool sample = false) {
    // The lock is declared before the transaction, so it is destroyed after it and is still held
    // while the transaction ends. If write_document throws, commit is not reached.
    auto lock = fixture.library->lock();
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Immediate);
    cloud_library::write_document(lock.connection(), document, sample);
    transaction.commit();
}

std::string line(std::string text) {
    // The shell ends a row with a line break; dropping it lets the expected values be written
    // bare.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

struct Case {
    const char* name;
    std::function<void(CloudBook&, json&)> change;
    const char* query;  // read by the sqlite3 shell after the write
    std::string expected;
};

TEST(CloudWriter, MakesTheBooksRowsEqualToTheDocument) {
    const Case cases[] = {
        {"seven empty arrays keep only the book",
         [](CloudBook&, json& d) {
             // The query joins eight counts without separators: one project and seven zeros read
             // 10000000.
             for (const char* key : {"chapters", "bibleEntries", "threads", "outline", "threadLinks", "canvasNodes",
                                     "canvasEdges"})
                 d[key] = json::array();
         },
         "SELECT (SELECT COUNT(*) FROM project)||(SELECT COUNT(*) FROM chapter)||(SELECT COUNT(*) FROM story_bible_entry)"
         "||(SELECT COUNT(*) FROM plot_thread)||(SELECT COUNT(*) FROM outline_card)||(SELECT COUNT(*) FROM canvas_node)"
         "||(SELECT COUNT(*) FROM canvas_edge)||(SELECT COUNT(*) FROM chapter_thread_link)",
         "10000000"},
        {"no plan keeps the stored plan", [](CloudBook&, json& d) { d["project"].erase("revisionPlan"); },
         "SELECT json_extract(revision_plan,'$.token') FROM project", "t1"},
        {"a plan replaces it",
         [](CloudBook&, json& d) { d["project"]["revisionPlan"]["token"] = "t2"; },
         "SELECT json_extract(revision_plan,'$.token') FROM project", "t2"},
        {"integer x is stored as a real", [](CloudBook&, json& d) { d["canvasNodes"][0]["x"] = 5; },
         "SELECT typeof(x)||x FROM canvas_node WHERE id='n1'", "real5.0"},
        {"word count follows the new text",
         [](CloudBook& f, json& d) {
             // Stored counts are set to 77 first so that a stale value would show. The expected 4
             // is three words plus one, which needs the paragraph break to part "three" from
             // "four".
             f.sql_exec("UPDATE chapter SET word_count=77 WHERE project_id=?1");
             d["chapters"][0]["content"] = "<p>one two three</p><p>four</p>";
             d["chapters"][1]["content"] = "<p>five six</p>";
         },
         "SELECT group_concat(word_count,',') FROM (SELECT word_count FROM chapter ORDER BY position)", "4,2"},
        {"unknown members are not stored",
         [](CloudBook&, json& d) { d["bibleEntries"][0]["secret"] = "x"; },
         "SELECT instr(data,'secret') FROM story_bible_entry", "0"},
        {"cards trade chapters",
         [](CloudBook& f, json& d) {
             f.sql_exec("INSERT INTO outline_card(id,project_id,title,position,chapter_id) VALUES('o2',?1,'Two',1,'" +
                        f.chapters[1] + "')");
             // The document is read again so that it includes card o2; the swap then gives each
             // card the chapter that the other still holds in the database.
             d = f.document();
             std::swap(d["outline"][0]["chapterId"], d["outline"][1]["chapterId"]);
         },
         "SELECT group_concat(id,',') FROM (SELECT id FROM outline_card ORDER BY chapter_id DESC)", "o1,o2"},
        {"a dropped chapter takes its versions",
         [](CloudBook& f, json& d) {
             // The version belongs to the last chapter by position, the one erased from the
             // document below. The thread links are emptied so that none names the erased chapter.
             // One chapter and no versions read 10.
             f.sql_exec("INSERT INTO chapter_version(id,chapter_id,content_html,word_count,created_at) SELECT 'v1',id,'',0,1 "
                        "FROM chapter WHERE project_id=?1 ORDER BY position DESC LIMIT 1");
             d["chapters"].erase(1);
             d["threadLinks"] = json::array();
         },
         "SELECT (SELECT COUNT(*) FROM chapter)||(SELECT COUNT(*) FROM chapter_version)", "10"},
        {"uncarried columns and creation times stay",
         [](CloudBook& f, json&) { f.sql_exec("UPDATE project SET pinned_tools='[1]',series_order=3,created_at=7 WHERE id=?1"); },
         "SELECT pinned_tools||series_order||created_at FROM project", "[1]37"},
        {"sample flag", [](CloudBook&, json&) {}, "SELECT is_sample FROM project", "1"},
    };
    for (const Case& c : cases) {
        CloudBook fixture;
        json document = fixture.document();
        c.change(fixture, document);
        // The case name doubles as a switch: only "sample flag" writes with sample set to true, so
        // renaming that case means changing this line.
        write(fixture, document, std::string(c.name) == "sample flag");
        EXPECT_EQ(line(fixture.sql(c.query)), c.expected) << c.name;
    }
}

TEST(CloudWriter, WritingTheSameDocumentTwiceMovesOnlyUpdateTimes) {
    CloudBook fixture;
    const auto document = fixture.document();
    write(fixture, document);
    // The baseline is taken after the first write, so the comparison covers only what the second
    // one changes.
    const std::string snapshot = fixture.snapshot().document;
    const std::string created = fixture.sql("SELECT group_concat(created_at) FROM chapter");
    write(fixture, document);
    EXPECT_EQ(fixture.snapshot().document, snapshot);
    EXPECT_EQ(fixture.sql("SELECT group_concat(created_at) FROM chapter"), created);
}

TEST(CloudWriter, RefusesAnItemOfAnotherBook) {
    CloudBook fixture;
    const std::string other = fixture.other_book();
    auto document = fixture.document();
    const std::string other_chapter = line(fixture.sql("SELECT id FROM chapter WHERE project_id='" + other + "'"));
    document["chapters"][0]["id"] = other_chapter;
    document["outline"][0]["chapterId"] = other_chapter;
    try {
        write(fixture, document);
        // FAIL leaves the test at once, so the ownership check below runs only after a refusal.
        FAIL() << "a chapter of another book was taken over";
    } catch (const CoreError& error) {
        EXPECT_STREQ(error.what(), "A synced item already belongs to a different book.");
    }
    EXPECT_EQ(line(fixture.sql("SELECT project_id FROM chapter WHERE id='" + other_chapter + "'")), other);
}

}  // namespace
}  // namespace quenbar
