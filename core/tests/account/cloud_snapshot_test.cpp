/*
 * Checks the document text that a stored book is turned into and the fingerprint taken over it.
 * Python serialises and hashes the same document independently, another test pins the SQL that
 * turns rows into JSON, and the rest edit the database and look at how the snapshot responds. The
 * first test runs `python3` as a command, so it has to be installed.
 */
#include <gtest/gtest.h>

#include "support/cloud_book.h"

namespace quenbar {
namespace {

using testing::CloudBook;

// Python's canonical form is the reference for the document text and its digest.
TEST(CloudSnapshot, MatchesPythonsCanonicalJsonAndDigest) {
    CloudBook fixture;
    const CloudSnapshot snapshot = fixture.snapshot();
    // Makes sure that the fixture holds the difficult values, such as a real, a control character
    // and filled collections. Without them the comparison with Python could pass without testing
    // much.
    for (const char* piece : {"5.0", "\\u001f", "\xF0\x9F\x8C\xB5", "\"threadLinks\":[{", "\"canvasEdges\":[{",
                              "\"outline\":[{", "\"bibleEntries\":[{", "\"threads\":[{", "\"revisionPlan\":{"})
        EXPECT_NE(snapshot.document.find(piece), std::string::npos) << piece;
    const std::string file = fixture.dir.file("snapshot.json");
    testing::write_file(file, snapshot.document);
    // The script hashes the raw bytes of the file and compares the text separately. A wrong first
    // output line therefore points to the JSON form, a wrong second one to the digest.
    const std::string script =
        "import json,hashlib,sys\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "t=b.decode('utf-8')\n"
        "c=json.dumps(json.loads(t),sort_keys=True,separators=(',',':'),ensure_ascii=False)\n"
        "print('same' if c==t else 'differs')\n"
        "print(hashlib.sha256(b).hexdigest())\n";
    testing::write_file(fixture.dir.file("check.py"), script);
    EXPECT_EQ(testing::run("python3 '" + fixture.dir.file("check.py") + "' '" + file + "'"),
              "same\n" + snapshot.fingerprint + "\n");
}

TEST(CloudSnapshot, RowsAreReadAsJsonObjectsWithJsonColumnsEmbedded) {
    // The indices depend on the order of `collections()`. In the second expression `data` is
    // wrapped in `json()`, because SQLite would otherwise embed the stored text as a quoted string
    // and not as an object.
    EXPECT_EQ(cloud_library::object_expression(cloud_document::collections()[4].columns),
              "json_object('id',id,'chapterId',chapter_id,'threadId',thread_id,'note',note)");
    EXPECT_EQ(cloud_library::object_expression(cloud_document::collections()[1].columns),
              "json_object('id',id,'type',type,'name',name,'data',json(data))");
}

TEST(CloudSnapshot, ReadsEveryCarriedValueAndNothingElse) {
    CloudBook fixture;
    const CloudSnapshot first = fixture.snapshot();
    // Reading the same book twice has to give the same text, or fingerprints could not be
    // compared.
    EXPECT_EQ(fixture.snapshot().document, first.document);

    // Not carried: word counts, versions, settings.
    fixture.sql_exec("UPDATE chapter SET word_count=999 WHERE project_id=?1");
    fixture.sql_exec("UPDATE project SET pinned_tools='[\"x\"]',updated_at=5 WHERE id=?1");
    EXPECT_EQ(fixture.snapshot().fingerprint, first.fingerprint);

    // The first statement needs no book id, so its `?1 IS NOT NULL` only gives the bound parameter
    // a place. Each edit runs on a new fixture, which works as a comparison only while fixtures
    // start with equal content.
    for (const char* edit : {"UPDATE canvas_node SET x=5.5 WHERE id='n1' AND ?1 IS NOT NULL",
                             "UPDATE chapter SET content_html='<p>Other</p>' WHERE project_id=?1"}) {
        CloudBook other;
        other.sql_exec(edit);
        EXPECT_NE(other.snapshot().fingerprint, first.fingerprint) << edit;
    }
}

TEST(CloudSnapshot, EdgeCasesOfAStoredBook) {
    CloudBook fixture;
    EXPECT_FALSE(cloud_library::cloud_snapshot(*fixture.library, "missing"));

    fixture.sql_exec("UPDATE project SET revision_plan=NULL WHERE id=?1");
    // Rows that refer to others go first, edges before nodes and chapters last. The condition `1
    // OR ?1 IS NULL` is true for each row and just uses the bound parameter.
    for (const char* table : {"canvas_edge", "canvas_node", "chapter_thread_link", "outline_card", "plot_thread",
                              "story_bible_entry", "chapter"})
        fixture.sql_exec(std::string("DELETE FROM ") + table + " WHERE 1 OR ?1 IS NULL");
    const auto empty = fixture.document();
    // A plan that is NULL in the database is left out of the document, since validation refuses a
    // null `revisionPlan`.
    EXPECT_FALSE(empty["project"].contains("revisionPlan"));
    for (const char* key : {"chapters", "bibleEntries", "threads", "outline", "threadLinks", "canvasNodes", "canvasEdges"})
        EXPECT_EQ(empty[key], nlohmann::json::array()) << key;

    // The stored plan is well-formed JSON with an unknown goal, so reading it has to fail by the
    // plan rules and not in the parser.
    fixture.sql_exec("UPDATE project SET revision_plan='{\"goal\":\"fame\",\"done\":[],\"intent\":\"\",\"token\":\"t\"}' "
                     "WHERE id=?1");
    try {
        fixture.snapshot();
        FAIL() << "a stored plan of an unknown goal was read";
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused);
        EXPECT_STREQ(error.what(), "Unsupported revision plan");
    }
}

}  // namespace
}  // namespace quenbar
