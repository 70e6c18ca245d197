/*
 * Imports new versions of a three-chapter manuscript and checks what becomes of its chapters,
 * findings and revision list. Each import names the revision it expects to be current, and is
 * refused if that is out of date or the text hasn't changed. Chapters are matched to the old ones
 * so that their ids survive, and findings are then checked against the new text. The comparison
 * functions are read last, since they describe revisions already stored.
 */
#include <gtest/gtest.h>

#include "editorial/revisions.h"
#include "store/connection.h"
#include "support/editorial_library.h"
#include "support/failure.h"

namespace quenbar::editorial::revisions {
namespace {

using testing::paragraphs_chapters;

// Taking in the book creates revision 1, so the first import in a test passes 1 as the expected
// revision.
struct RevisionsTest : ::testing::Test {
    testing::EditorialLibrary lib;
    std::string book = lib.take_in("Client", paragraphs_chapters({{"Opening", {"The harbour was quiet.", "Gulls."}},
                                                                  {"Storm", {"Wind rose over the bay."}},
                                                                  {"Ending", {"All was calm."}}}));

    // Ordered by position, so before any import index 0 is Opening, 1 is Storm and 2 is Ending.
    // Tests that check ids across an import must call this first.
    std::vector<std::string> chapter_ids() {
        auto lock = lib.library->lock();
        return store::collect_rows(lock.connection(), "SELECT id FROM chapter WHERE project_id=? ORDER BY position",
                                   {book}, store::text_column);
    }
    std::vector<std::string> kinds(const RevisionOutcome& outcome) {
        std::vector<std::string> out;
        for (const auto& c : outcome.changes) out.push_back(c.title + ":" + std::to_string(static_cast<int>(c.kind)));
        return out;
    }
    // The key also serves as id and title, so it must be unique within a test. Every finding gets
    // the query "Why?" and an updated_at of 1, which lets a test see that an import has touched
    // it.
    void add_finding(const std::string& key, const char* status, bool approved, const std::string& evidence) {
        auto lock = lib.library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO editorial_finding(id,project_id,key,revision,last_seen_revision,title,description,"
                       "category,severity,evidence,status,approved,query,created_at,updated_at) VALUES(?1,?2,?1,1,1,?1,"
                       "'d','style','minor',?3,?4,?5,'Why?',1,1)",
                       {key, book, evidence, status, approved});
    }
};

TEST_F(RevisionsTest, UnchangedManuscriptIsRefusedAndNothingMoves) {
    const auto same = paragraphs_chapters({{"Opening", {"The harbour was quiet.", "Gulls."}},
                                           {"Storm", {"Wind rose over the bay."}},
                                           {"Ending", {"All was calm."}}});
    EXPECT_EQ(testing::failure([&] { import_revision(*lib.library, book, {"", same}, 1); }),
              "This manuscript is unchanged. Reopen the saved review at no cost.");
    // The text is unchanged here too, but the outdated revision number is what gets reported, so
    // that check comes first.
    EXPECT_EQ(testing::failure([&] { import_revision(*lib.library, book, {"", same}, 0); }),
              "A newer revision already exists. Refresh before importing.");
    EXPECT_EQ(testing::failure([&] { import_revision(*lib.library, "nobody", {"", same}, 1); }),
              "Manuscript not found.");
    // None of the three refusals may leave a revision row behind.
    EXPECT_EQ(lib.sql("SELECT COUNT(*),MAX(ordinal) FROM editorial_revision"), "1|1\n");
}

TEST_F(RevisionsTest, MatchingByTitleThenTextKeepsIds) {
    const auto before = chapter_ids();
    // Swapped, retitled only in case and composition, one removed, one added.
    const auto outcome = import_revision(*lib.library, book,
                                         {"  ", paragraphs_chapters({{"STORM", {"Wind rose over the bay."}},
                                                                     {"Opening", {"The harbour was quiet.", "Gulls."}},
                                                                     {"Epilogue", {"Years later."}}})},
                                         1);
    // The label passed in was blank, so it falls back to the new revision's number.
    EXPECT_EQ(outcome.ordinal, 2u);
    EXPECT_EQ(outcome.label, "Version 2");
    // Three chapters of the new manuscript come first, in their new order, followed by the one
    // that was removed.
    ASSERT_EQ(outcome.changes.size(), 4u);
    // "STORM" matches "Storm" despite the different case and keeps the old chapter's id.
    EXPECT_EQ(outcome.changes[0].chapterId, before[1]);
    EXPECT_EQ(outcome.changes[0].kind, ChapterChangeKind::changed);
    // Opening has the same title and text as before and has only moved from position 0 to 1, yet
    // that counts as changed.
    EXPECT_EQ(outcome.changes[1].chapterId, before[0]);
    EXPECT_EQ(outcome.changes[1].kind, ChapterChangeKind::changed);
    EXPECT_EQ(outcome.changes[2].kind, ChapterChangeKind::added);
    EXPECT_EQ(outcome.changes[3].chapterId, before[2]);
    EXPECT_EQ(outcome.changes[3].kind, ChapterChangeKind::removed);
    // A removed chapter keeps its old word count on the left: "All was calm." gives 3, against 0
    // in the new version.
    EXPECT_EQ(outcome.changes[3].line, "Ending · removed · 3 → 0 words");
    EXPECT_EQ(outcome.changes[0].line, "STORM · changed · 5 → 5 words");
    // The removed chapter leaves the table, and the rest are numbered from 0 in the new order with
    // their new titles.
    EXPECT_EQ(lib.sql("SELECT title,position FROM chapter ORDER BY position"), "STORM|0\nOpening|1\nEpilogue|2\n");
    EXPECT_EQ(lib.sql("SELECT revision,version_label,status,lock_version FROM editorial_project"),
              "2|Version 2|revision_received|1\n");
    // The stored delta keeps the removed chapter's id and title, which can no longer be looked up
    // in the chapter table. Its key order is part of the expected text.
    EXPECT_EQ(lib.sql("SELECT json_extract(delta,'$[3]') FROM editorial_revision WHERE ordinal=2"),
              R"({"afterWords":0,"beforeWords":3,"change":"removed","chapterId":")" + before[2] +
                  R"(","title":"Ending"})" "\n");

    const auto rows = list_revisions(*lib.library, book);
    // Newest first: index 0 is version 2, and index 1 is the original.
    ASSERT_EQ(rows.size(), 2u);
    // Two changed, one added and one removed make 4. Version 1 has nothing before it, so it gets
    // no label and no changes.
    EXPECT_EQ(rows[0].changedLabel, "4 changed, added or removed chapters");
    EXPECT_EQ(rows[1].versionLine, "· Version 1");
    EXPECT_EQ(rows[1].changedLabel, std::nullopt);
    EXPECT_TRUE(rows[1].changes.empty());

    // The expected revision is now 2, because the import above moved the project on.
    const std::string third =
        import_revision(*lib.library, book, {"", paragraphs_chapters({{"Only", {"x"}}})}, 2).label;
    EXPECT_EQ(third, "Version 3");
}

TEST_F(RevisionsTest, AlikeTitlesMatchByTextOrNotAtAll) {
    testing::EditorialLibrary other;
    // Both chapters are called "Part", so the title can't tell them apart and only the text can.
    const std::string id = other.take_in("Twins", paragraphs_chapters({{"Part", {"alpha words"}}, {"Part", {"beta words"}}}));
    const auto outcome = import_revision(
        *other.library, id, {"", paragraphs_chapters({{"Part", {"beta words"}}, {"Part", {"gamma"}}})}, 1);
    std::vector<ChapterChangeKind> got;
    for (const auto& c : outcome.changes) got.push_back(c.kind);
    // "beta words" is found by its text and has moved from second to first, hence changed. "gamma"
    // matches nothing and is added, while "alpha words" is left over and removed. Pairing them by
    // position would have given two changed chapters instead.
    EXPECT_EQ(got, (std::vector<ChapterChangeKind>{ChapterChangeKind::changed, ChapterChangeKind::added,
                                                   ChapterChangeKind::removed}));
}

TEST_F(RevisionsTest, FindingsGoBackToRecheckWithoutApproval) {
    const auto ids = chapter_ids();
    // Builds evidence with a single quote from one chapter. The values go into the JSON unescaped,
    // so they must not contain quotation marks or backslashes.
    auto ev = [&](const std::string& chapter, const std::string& quote) {
        return R"([{"chapterId":")" + chapter + R"(","chapterTitle":"","occurrence":null,"quote":")" + quote + R"("}])";
    };
    // The new Opening keeps just "Gulls.", so "harbour was quiet" is lost while the other two
    // quotes can still be found.
    add_finding("still-there", "confirmed", true, ev(ids[1], "Wind rose"));
    add_finding("gone", "fixed", true, ev(ids[0], "harbour was quiet"));
    add_finding("kept", "intentional", true, ev(ids[0], "Gulls."));
    add_finding("no-evidence", "unreviewed", false, "[]");
    import_revision(*lib.library, book,
                    {"Second draft", paragraphs_chapters({{"Opening", {"Gulls."}},
                                                          {"Storm", {"Wind rose over the bay."}},
                                                          {"Ending", {"All was calm."}}})},
                    1);
    // Every finding loses its approval. Even a confirmed one whose quote is still there goes to
    // recheck, while an intentional one whose quote survives keeps its status. Having no evidence
    // at all is recorded as evidence changed. The path $[#-1] picks the newest history entry.
    EXPECT_EQ(lib.sql("SELECT key,status,approved,json_extract(history,'$[#-1].action'),updated_at>1 FROM "
                      "editorial_finding ORDER BY key"),
              "gone|recheck|0|revision_received_evidence_changed|1\n"
              "kept|intentional|0|revision_received_evidence_present|1\n"
              "no-evidence|recheck|0|revision_received_evidence_changed|1\n"
              "still-there|recheck|0|revision_received_evidence_present|1\n");

    const auto comparison = compare_revisions(*lib.library, book, 2);
    EXPECT_EQ(comparison.heading, "Version 1 → Version 2");
    // Storm and Ending are the same as before and are listed all the same.
    EXPECT_EQ(comparison.chapters.size(), 3u);
    const auto chapter = compare_findings(*lib.library, book, 2, ids[0]);
    // Paragraphs are joined by newlines before comparing, so the removed chunk takes its line
    // break with it and "Gulls." remains as the common part.
    ASSERT_EQ(chapter.chunks.size(), 2u);
    EXPECT_EQ(chapter.chunks[0].kind, DiffKind::removed);
    EXPECT_EQ(chapter.chunks[0].text, "The harbour was quiet.\n");
    EXPECT_EQ(chapter.chunks[1].kind, DiffKind::same);
    EXPECT_EQ(chapter.chunks[1].text, "Gulls.");
    // Only "gone" and "kept" cite this chapter. The finding on Storm and the one without evidence
    // aren't related to it.
    EXPECT_EQ(chapter.relatedLabel, "Author query / Author response (2)");
    EXPECT_EQ(chapter.related[0].query, "Why?");
    EXPECT_EQ(chapter.related[0].response, std::nullopt);

    // Revision 1 is compared with nothing, so the whole chapter is one added chunk and the heading
    // counts from Version 0.
    const auto first = compare_findings(*lib.library, book, 1, ids[1]);
    ASSERT_EQ(first.chunks.size(), 1u);
    EXPECT_EQ(first.chunks[0].kind, DiffKind::added);
    EXPECT_EQ(compare_revisions(*lib.library, book, 1).heading, "Version 0 → Version 1");
    // Version 0 appears in that heading, but it can't be asked for as a revision.
    EXPECT_EQ(testing::failure([&] { compare_revisions(*lib.library, book, 0); }), "Revision not found.");
    EXPECT_EQ(testing::failure([&] { compare_findings(*lib.library, book, 7, ids[0]); }), "Revision not found.");
}

}  // namespace
}  // namespace quenbar::editorial::revisions
