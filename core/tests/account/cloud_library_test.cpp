/*
 * Runs the cloud library calls against SQLite libraries and checks what they return and what is
 * left stored. A snapshot gives a book's document and fingerprint; acknowledging an upload or
 * applying a download stores a link with the account, revision and fingerprint; later calls are
 * compared with that link. Refusals are compared by their text, and several tests also compare a
 * dump from before and after to show that a refused call wrote nothing. Each test builds its own
 * fixture, so no state passes between tests.
 */
#include <functional>

#include <gtest/gtest.h>

#include "support/cloud_book.h"

#include "planning/chapter_trackers.h"
#include "store/connection.h"

namespace quenbar {
namespace {

using nlohmann::json;
using testing::CloudBook;
namespace cl = cloud_library;

// The refusal text of a call, "" when it succeeds.
std::string refusal(const std::function<void()>& call) {
    // Only CoreError is caught, so an exception of another type still fails the test. An error of
    // the wrong kind is reported, but its text is returned all the same.
    try {
        call();
    } catch (const CoreError& error) {
        EXPECT_EQ(error.kind(), CoreError::Kind::Refused) << error.what();
        return error.what();
    }
    return "";
}

// Drops one trailing newline, so that command output can be compared with a bare value.
std::string line(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Names the same fingerprint as 64 lower-case "a" digits, which the next test relies on.
const std::string upper_fingerprint(64, 'A');

// The link moves to a new revision only if the caller names the revision that is stored now.
// Without a link the caller has to name none.
TEST(CloudLibrary, AcknowledgeIsACompareAndSetOnTheLink) {
    CloudBook f;
    auto& lib = *f.library;
    const std::string fp = std::string(64, 'a');
    const std::string another = "Another sync finished first. Refresh the account library.";
    const std::string invalid = "Invalid sync acknowledgement.";
    struct Step {
        const char* name;
        std::optional<std::string> previous;
        std::string revision, fingerprint, expected;
    };
    // The steps share one library, so their order matters. The first four are refused and leave no
    // link, and the fifth creates it at r1. Repeating r1 with the same fingerprint then succeeds
    // whatever previous revision is given, so a repeated acknowledgement does no harm. Moving to
    // r2 fails from r0 and from none, and succeeds from r1.
    const Step steps[] = {
        {"previous without a link", "r0", "r1", fp, another},
        {"63 digits", std::nullopt, "r1", fp.substr(1), invalid},
        {"empty revision", std::nullopt, "", fp, invalid},
        {"257-byte revision", std::nullopt, std::string(257, 'r'), fp, invalid},
        {"first upload, upper case", std::nullopt, "r1", upper_fingerprint, ""},
        {"the same again", "r0", "r1", upper_fingerprint, ""},
        {"the same again, lower case", "rX", "r1", fp, ""},
        {"stale previous", "r0", "r2", fp, another},
        {"no previous on a link", std::nullopt, "r2", fp, another},
        {"in step", "r1", "r2", fp, ""},
    };
    for (const Step& s : steps)
        EXPECT_EQ(refusal([&] { cl::acknowledge_upload(lib, "acct", f.book, s.previous, s.revision, s.fingerprint); }),
                  s.expected)
            << s.name;
    const auto links = cl::cloud_links(lib, "acct");
    // One link is left, so the step to r2 replaced r1 and did not add a second row.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].revision, "r2");
    EXPECT_TRUE(links[0].exists);
    EXPECT_TRUE(cl::cloud_links(lib, "nobody").empty());
}

// Apart from the account, the arguments for acknowledging and applying are well formed, so the
// account id alone causes the refusal. One id is a character over the limit of 128, the other
// holds a dot.
TEST(CloudLibrary, AccountIdsAreCheckedByEveryWriter) {
    CloudBook f;
    const std::string document = f.snapshot().document;
    for (const std::string account : {std::string(129, 'a'), std::string("a.b")}) {
        EXPECT_EQ(refusal([&] { cl::acknowledge_upload(*f.library, account, f.book, std::nullopt, "r", upper_fingerprint); }),
                  "Invalid account identifier.");
        EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*f.library, account, "r", std::nullopt, document, false); }),
                  "Invalid account identifier.");
        EXPECT_EQ(refusal([&] { cl::remove_cloud_book(*f.library, account, f.book, "r", true); }),
                  "Invalid account identifier.");
    }
}

TEST(CloudLibrary, LinksListDeletedBooksInBookOrder) {
    CloudBook f;
    const std::string fp(64, '0');
    // Neither id belongs to a book in the library, yet both can be acknowledged. They are given in
    // reverse order, so the result shows sorting by book id and not by insertion.
    for (const char* book : {"zz", "00"}) cl::acknowledge_upload(*f.library, "acct", book, std::nullopt, "r", fp);
    cl::acknowledge_upload(*f.library, "acct", f.book, std::nullopt, "r", fp);
    const auto links = cl::cloud_links(*f.library, "acct");
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].projectId, "00");
    EXPECT_FALSE(links[0].exists);
    EXPECT_EQ(links[2].projectId, "zz");
}

// The optional fingerprint states what the caller believes is stored locally, and none means no
// local copy. The test covers a wrong belief in both directions: a fingerprint for a missing book,
// and none for a book that is there.
TEST(CloudLibrary, ApplyWritesOnlyOverTheStateTheCallerSaw) {
    CloudBook source;
    const CloudSnapshot downloaded = source.snapshot();
    const std::string changed = "The local book changed during sync. Both versions have been kept.";

    testing::TempDir dir;
    const std::string path = dir.file("other.sqlite");
    auto library = store::open_library(path);
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*library, "acct", "r1", downloaded.fingerprint, downloaded.document, false); }),
              changed);
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*library, "acct", "", std::nullopt, downloaded.document, false); }),
              "Invalid sync acknowledgement.");
    EXPECT_EQ(line(testing::sqlite3_cli(path, "SELECT COUNT(*) FROM project")), "0");

    // No fingerprint and no local book agree, so the book is created and linked. The last argument
    // ends up in `is_sample`: 1 here, 0 after the second apply.
    cl::apply_cloud_book(*library, "acct", "r1", std::nullopt, downloaded.document, true);
    const auto applied = cl::cloud_snapshot(*library, source.book);
    ASSERT_TRUE(applied);
    // Taking a snapshot of the applied book gives back the same text, so nothing is lost on the
    // way in or out.
    EXPECT_EQ(applied->document, downloaded.document);
    EXPECT_EQ(cl::cloud_links(*library, "acct").at(0).fingerprint, applied->fingerprint);
    EXPECT_EQ(line(testing::sqlite3_cli(path, "SELECT is_sample FROM project")), "1");

    // Upper-case digits name the same fingerprint.
    std::string upper = applied->fingerprint;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    cl::apply_cloud_book(*library, "acct", "r2", upper, downloaded.document, false);
    // The query joins both tables without a condition, so a single row "0r2" also shows that the
    // second apply left one book and one link.
    EXPECT_EQ(line(testing::sqlite3_cli(path, "SELECT is_sample||revision FROM project,cloud_book")), "0r2");

    // Refusals leave the file as it was.
    const std::string before = testing::sqlite3_cli(path, ".dump");
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*library, "acct", "r3", std::nullopt, downloaded.document, false); }),
              changed);
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*library, "acct", "r3", std::string(64, 'b'), downloaded.document, false); }),
              changed);
    // The fingerprint is the right one here, so only the account differs from the link.
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*library, "other", "r3", applied->fingerprint, downloaded.document, false); }),
              "This copy belongs to another Quenbar account.");
    EXPECT_EQ(testing::sqlite3_cli(path, ".dump"), before);

    // A local book that was never linked is not overwritten.
    EXPECT_EQ(refusal([&] {
                  // The fingerprint matches the local content, so the missing link is the reason
                  // for this refusal.
                  cl::apply_cloud_book(*source.library, "acct", "r1", downloaded.fingerprint, downloaded.document, false);
              }),
              changed);
}

// The first text begins with a complete JSON object, so it is refused only if the trailing "x" is
// noticed. The other two parse as JSON and fail validation instead.
TEST(CloudLibrary, ApplyRefusesABrokenDocumentBeforeWriting) {
    CloudBook f;
    const std::string before = f.dump();
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*f.library, "acct", "r", std::nullopt, "{\"schema\":1} x", false); }),
              "This book contains unreadable sync data.");
    EXPECT_EQ(refusal([&] { cl::apply_cloud_book(*f.library, "acct", "r", std::nullopt, "{\"schema\":2}", false); }),
              "Update Quenbar to sync this book format");
    EXPECT_EQ(refusal([&] { cl::import_cloud_book(*f.library, "[]"); }), "Update Quenbar to sync this book format");
    EXPECT_EQ(f.dump(), before);
}

TEST(CloudLibrary, RemoveDeletesOnlyAnUnchangedCopy) {
    struct Case {
        const char* name;
        bool linked, edit, remove_copy;
        std::string revision, expected, remaining;  // remaining: books || links
    };
    // Without a link the book stays even though removal was asked for. With `remove_copy` false
    // only the link goes, which leaves "10". An edited copy or another revision is refused and
    // leaves both rows, "11".
    const Case cases[] = {
        {"no link", false, false, true, "r1", "", "10"},
        {"keep the copy", true, false, false, "r1", "", "10"},
        {"unchanged copy", true, false, true, "r1", "", "00"},
        {"edited copy", true, true, true, "r1", "The online book was deleted. Your edited local copy has been kept.", "11"},
        {"other revision", true, false, true, "r9", "The book changed during sync.", "11"},
    };
    for (const Case& c : cases) {
        CloudBook f;
        if (c.linked) {
            // Stored in upper case, as an acknowledgement may give it.
            std::string upper = f.snapshot().fingerprint;
            // The comparison with the local copy has to ignore letter case, or the unchanged copy
            // would look edited and be kept.
            for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            cl::acknowledge_upload(*f.library, "acct", f.book, std::nullopt, "r1", upper);
        }
        // The edit follows the acknowledgement, so the link still holds the fingerprint of the
        // older text.
        if (c.edit) f.sql_exec("UPDATE chapter SET title='Edited' WHERE project_id=?1");
        const std::string before = f.dump();
        EXPECT_EQ(refusal([&] { cl::remove_cloud_book(*f.library, "acct", f.book, c.revision, c.remove_copy); }), c.expected)
            << c.name;
        EXPECT_EQ(line(f.sql("SELECT (SELECT COUNT(*) FROM project)||(SELECT COUNT(*) FROM cloud_book)")), c.remaining)
            << c.name;
        if (!c.expected.empty()) EXPECT_EQ(f.dump(), before) << c.name;
        // Removing the book has to take its rows in other tables with it; the four counts add up
        // to 0 only if each is 0.
        if (c.remaining == "00")
            EXPECT_EQ(line(f.sql("SELECT (SELECT COUNT(*) FROM chapter)+(SELECT COUNT(*) FROM story_bible_entry)+"
                                 "(SELECT COUNT(*) FROM outline_card)+(SELECT COUNT(*) FROM canvas_node)")),
                      "0");
    }
}

// Two chapters are named in tracker data, one by a mood and the other by a tension and a scene
// plan. Importing has to replace those ids together with the ids of the chapters.
TEST(CloudLibrary, PulledCopiesShareNoIdAndTheirTrackersNameTheirOwnChapters) {
    CloudBook f;
    chapter_trackers::set_mood(*f.library, f.book, f.chapters[0], Mood::hopeful);
    chapter_trackers::set_tension(*f.library, f.book, f.chapters[1], 7);
    chapter_trackers::edit_scene_plan(*f.library, f.book, f.chapters[1], ScenePlanEdit{ScenePlanEdit::pov{"Paul"}});
    // Makes each chapter's id a key in its own JSON, so the import is tested on keys as well as on
    // values.
    f.sql_exec("UPDATE chapter SET matrix_fields=json_object(id,'self') WHERE project_id=?1");
    const std::string document = f.snapshot().document;

    const std::string first = cl::import_cloud_book(*f.library, document);
    const std::string second = cl::import_cloud_book(*f.library, document);
    EXPECT_NE(first, second);
    // The original and two copies make three books, and importing creates no link for either copy.
    EXPECT_EQ(line(f.sql("SELECT COUNT(*) FROM project")), "3");
    EXPECT_EQ(line(f.sql("SELECT COUNT(*) FROM cloud_book")), "0");
    // The difference is 0 only when no id occurs twice in the table, which covers the original and
    // both copies together.
    for (const char* table :
         {"chapter", "story_bible_entry", "plot_thread", "outline_card", "chapter_thread_link", "canvas_node", "canvas_edge"})
        EXPECT_EQ(line(f.sql(std::string("SELECT COUNT(*)-COUNT(DISTINCT id) FROM ") + table)), "0") << table;

    for (const std::string& copy : {first, second}) {
        // Every chapter id inside the copy's JSON members, as value or as key, is one of its own chapters.
        const std::string named =
            "FROM (SELECT t.atom AS v FROM story_bible_entry e, json_tree(e.data) t WHERE e.project_id='" + copy +
            "' UNION ALL SELECT t.key FROM story_bible_entry e, json_tree(e.data) t WHERE e.project_id='" + copy +
            "' UNION ALL SELECT t.key FROM chapter c, json_each(c.matrix_fields) t WHERE c.project_id='" + copy + "')";
        // An id left over from the original or from the other copy would be counted here.
        EXPECT_EQ(line(f.sql("SELECT COUNT(*) " + named + " WHERE v IN (SELECT id FROM chapter WHERE project_id<>'" +
                             copy + "')")),
                  "0");
        // Both of the copy's chapters have to be named, so the check above cannot pass merely
        // because the ids were dropped.
        EXPECT_EQ(line(f.sql("SELECT COUNT(DISTINCT v) " + named + " WHERE v IN (SELECT id FROM chapter WHERE project_id='" +
                             copy + "')")),
                  "2");
        // The copied outline card has to point to a chapter of the same copy.
        EXPECT_EQ(line(f.sql("SELECT COUNT(*) FROM outline_card o JOIN chapter c ON c.id=o.chapter_id WHERE o.project_id='" +
                             copy + "' AND c.project_id='" + copy + "'")),
                  "1");
        EXPECT_EQ(line(f.sql("SELECT is_sample FROM project WHERE id='" + copy + "'")), "0");
    }
}

TEST(CloudLibrary, DataVersionMovesWithEveryChange) {
    CloudBook f;
    const std::string first = cl::cloud_data_version(*f.library);
    // Two reads with no write between them have to agree, or an idle library would look changed.
    EXPECT_EQ(cl::cloud_data_version(*f.library), first);
    f.sql_exec("UPDATE chapter SET title='x' WHERE project_id=?1");
    const std::string edited = cl::cloud_data_version(*f.library);
    EXPECT_NE(edited, first);
    f.sql("UPDATE chapter SET title='y'");
    EXPECT_NE(cl::cloud_data_version(*f.library), edited);
}

}  // namespace
}  // namespace quenbar
