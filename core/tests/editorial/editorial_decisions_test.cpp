/*
 * These tests cover what an editor does with findings: reviewing them, changing their status one
 * by one or in bulk, proposing edits and adding comments or findings by hand. Each write names the
 * manuscript revision it was based on, apart from adding a manual finding, and a change to a
 * single finding also carries its last update time as a token. A write based on an old state is
 * refused and must leave the rows as they were. The tests therefore check the returned detail, the
 * message of a refusal and the stored columns.
 */
#include <gtest/gtest.h>

#include "editorial/findings.h"
#include "support/failure.h"
#include "support/findings_library.h"

namespace quenbar::editorial::findings {
namespace {

// The messages are compared in full, so a change of wording in the code has to be repeated here.
constexpr const char* changed = "This finding changed. Refresh to see the latest review.";
constexpr const char* moved_on = "A new manuscript revision arrived. Refresh before reviewing.";
constexpr const char* needs_passage = "Add a title, description, and an exact passage from the manuscript.";
constexpr const char* bad_edit = "Choose an exact evidence passage and a different replacement.";

struct DecisionsTest : ::testing::Test {
    testing::FindingsLibrary f;
    // Depends on the library above it: members are initialized in the order of their declaration,
    // so this must stay below it.
    std::string id = f.add("k", "Grey", "style", Severity::minor, {f.in_one("grey")});

    // The severity is major while the finding starts as minor, which shows whether a saved review
    // really reached the row.
    FindingReview review(ReviewStatus status, bool approved = false,
                         ProposedEditChange edit = ProposedEditChange{ProposedEditChange::keep{}}) {
        return FindingReview{status, Severity::major, "", "", "", approved, std::move(edit)};
    }
    // Reads the token just before saving, so this never fails for being out of date. Tests of an
    // old token call review_finding themselves.
    FindingDetail save(const FindingReview& r) {
        return review_finding(*f.lib.library, f.book, id, r, 1, f.updated_at(id));
    }
    std::string events() { return f.column(id, "json_array_length(history)"); }
};

TEST_F(DecisionsTest, ApprovalFollowsTheStatus) {
    // Fixed and confirmed keep a requested approval, while dismissed, recheck and unreviewed drop
    // it. All rows use the same finding, so the second also shows that an approval stored by the
    // first is taken away again.
    const std::vector<std::tuple<ReviewStatus, bool, std::string>> cases{
        {ReviewStatus::fixed, true, "1"},     {ReviewStatus::dismissed, true, "0"},
        {ReviewStatus::confirmed, true, "1"}, {ReviewStatus::recheck, true, "0"},
        {ReviewStatus::query, false, "0"},    {ReviewStatus::unreviewed, true, "0"},
    };
    for (const auto& [status, approve, stored] : cases) {
        const FindingDetail d = save(review(status, approve));
        EXPECT_EQ(f.column(id, "approved"), stored) << status_key(status);
        EXPECT_EQ(f.column(id, "status"), status_key(status));
        // In SQLite, "$[#-1]" is the last element of the array, here the newest event.
        EXPECT_EQ(f.column(id, "json_extract(history,'$[#-1].action')"), "decision_" + status_key(status));
        EXPECT_EQ(d.canApprove, can_reach_client(status));
    }
    save(review(ReviewStatus::confirmed, true));
    // A plain status change clears the approval even when the status stays the same. The severity
    // from the earlier review is kept.
    const FindingDetail d = set_status(*f.lib.library, f.book, id, ReviewStatus::confirmed, 1, f.updated_at(id));
    EXPECT_FALSE(d.approved);
    EXPECT_EQ(f.column(id, "severity"), "major");
}

TEST_F(DecisionsTest, ChangeTokenAndRevisionGuards) {
    const int64_t seen = f.updated_at(id);
    const std::string before = events();
    // Saving the status the finding already has still adds an event and moves the token forward.
    // The token must grow even if both saves fall in the same millisecond, or the second save
    // below would not be refused.
    const FindingDetail first = review_finding(*f.lib.library, f.book, id, review(ReviewStatus::unreviewed), 1, seen);
    EXPECT_GT(first.updatedAtMs, seen);
    EXPECT_EQ(std::stoi(events()), std::stoi(before) + 1);
    EXPECT_EQ(testing::failure([&] { review_finding(*f.lib.library, f.book, id, review(ReviewStatus::fixed), 1, seen); }),
              changed);
    EXPECT_EQ(f.column(id, "status"), "unreviewed");
    // A token at the very end of time still moves, never wraps.
    f.set(id, "updated_at=9223372036854775806");
    EXPECT_EQ(save(review(ReviewStatus::fixed)).updatedAtMs, INT64_MAX);
    // The token is right here, so the revision alone causes the refusal.
    EXPECT_EQ(testing::failure([&] { set_status(*f.lib.library, f.book, id, ReviewStatus::query, 2, INT64_MAX); }),
              moved_on);
    // A missing finding or book is reported as such, although the token 0 would not match either.
    EXPECT_EQ(testing::failure([&] { set_status(*f.lib.library, f.book, "none", ReviewStatus::query, 1, 0); }),
              "Finding not found.");
    EXPECT_EQ(testing::failure([&] { set_status(*f.lib.library, "none", id, ReviewStatus::query, 1, 0); }),
              "Manuscript not found.");
}

TEST_F(DecisionsTest, ProposedEdits) {
    using C = ProposedEditChange;
    struct Case {
        C change;
        std::string refusal;
    };
    // Trimmed, the first replacement equals the quoted "grey" and changes nothing. The second
    // points past the only piece of evidence, and the third is one character over the limit.
    const std::vector<Case> refused{
        {C{C::set{0, "  grey "}}, bad_edit},
        {C{C::set{1, "gray"}}, bad_edit},
        {C{C::set{0, std::string(2001, 'x')}}, bad_edit},
    };
    for (const auto& k : refused) EXPECT_EQ(testing::failure([&] { save(review(ReviewStatus::confirmed, false, k.change)); }), k.refusal);
    // A blank replacement is valid and means deleting the passage. It is stored as an empty
    // "after", which is different from having no proposed edit.
    FindingDetail d = save(review(ReviewStatus::confirmed, false, C{C::set{0, "  "}}));
    ASSERT_TRUE(d.proposedEdit);
    EXPECT_EQ(d.proposedEdit->after, "");
    EXPECT_EQ(f.column(id, "proposed_edit"), R"({"after":"","before":"grey","evidenceIndex":0})");
    d = save(review(ReviewStatus::confirmed, false, C{C::set{0, " gray "}}));
    EXPECT_EQ(d.proposedEdit->after, "gray");
    // The default change is keep, so a review that says nothing about the edit leaves it in place.
    EXPECT_EQ(save(review(ReviewStatus::confirmed)).proposedEdit->after, "gray");
    // Once a new client version arrived the passage must be seen again first.
    f.new_version(1);
    // Takes the token fresh on each call, so only the unseen passage can cause a refusal. The
    // helper returns "no failure" when nothing is thrown.
    const auto stale = [&](C change) {
        return testing::failure([&] {
            review_finding(*f.lib.library, f.book, id, review(ReviewStatus::confirmed, false, change), 2,
                           f.updated_at(id));
        });
    };
    EXPECT_EQ(stale(C{C::clear{}}), "Review the current manuscript passage before suggesting an edit.");
    EXPECT_EQ(stale(C{C::set{0, "gray"}}), "Review the current manuscript passage before suggesting an edit.");
    // Keep still works on an unseen passage because it doesn't touch the edit. Setting and
    // clearing both have to wait.
    EXPECT_EQ(stale(C{C::keep{}}), "no failure");
    // Marks the passage as seen in revision 2, which is enough to allow changing the edit again.
    f.set(id, "last_seen_revision=2");
    EXPECT_FALSE(review_finding(*f.lib.library, f.book, id, review(ReviewStatus::confirmed, false, C{C::clear{}}), 2,
                                f.updated_at(id))
                     .proposedEdit);
    EXPECT_EQ(f.column(id, "proposed_edit IS NULL"), "1");
}

TEST_F(DecisionsTest, ClientReplyAndLengths) {
    f.set(id, "client_reply='r', client_resolution='s', query='ask'");
    FindingReview r = review(ReviewStatus::query);
    // Trimmed, this equals the stored question, so the client's reply and resolution still belong
    // to it and stay. A different question clears both.
    r.query = " ask ";
    r.note = "private";
    save(r);
    EXPECT_EQ(f.column(id, "client_reply || client_resolution || note"), "rsprivate");
    r.query = "ask again";
    save(r);
    EXPECT_EQ(f.column(id, "client_reply || client_resolution"), "");
    f.set(id, "client_reply='r'");
    save(review(ReviewStatus::query, false, ProposedEditChange{ProposedEditChange::set{0, "gray"}}));
    EXPECT_EQ(f.column(id, "client_reply"), "");

    const std::vector<std::pair<std::function<void(FindingReview&)>, std::string>> long_texts{
        {[](FindingReview& x) { x.query = std::string(6001, 'q'); }, "6000"},
        {[](FindingReview& x) { x.note = std::string(6001, 'n'); }, "6000"},
        {[](FindingReview& x) { x.assignee = std::string(251, 'a'); }, "250"},
    };
    for (const auto& [change, limit] : long_texts) {
        FindingReview x = review(ReviewStatus::fixed);
        change(x);
        EXPECT_EQ(testing::failure([&] { save(x); }), "Text must be no longer than " + limit + " characters.");
    }
    // None of the refused reviews left a trace: they asked for fixed, and the finding is still a
    // query.
    EXPECT_EQ(f.column(id, "status"), "query");
}

TEST_F(DecisionsTest, ManyAtOnce) {
    const std::string other = f.add("k2", "Second", "style", Severity::minor, {f.in_one("grey")});
    // Ids have no known order, so they are sorted to say which row is which.
    const std::string a = std::min(id, other), b = std::max(id, other);
    f.set(a, "approved=1, status='confirmed'");
    // An id given twice is changed and counted once.
    EXPECT_EQ(set_status_many(*f.lib.library, f.book, {b, a, b}, ReviewStatus::dismissed, 1), 2u);
    EXPECT_EQ(f.lib.sql("SELECT group_concat(status) FROM (SELECT status FROM editorial_finding ORDER BY id)"),
              "dismissed,dismissed\n");
    EXPECT_EQ(f.column(a, "approved"), "0");
    // All or nothing: the unknown id stops the whole call, so the valid one keeps its status too.
    EXPECT_EQ(testing::failure([&] { set_status_many(*f.lib.library, f.book, {a, "zz"}, ReviewStatus::fixed, 1); }),
              "Finding not found.");
    EXPECT_EQ(f.column(a, "status"), "dismissed");
    EXPECT_EQ(testing::failure([&] { set_status_many(*f.lib.library, f.book, {a}, ReviewStatus::fixed, 3); }), moved_on);
    // An empty list is no error and changes nothing, but the book is still checked, as the next
    // call shows.
    EXPECT_EQ(set_status_many(*f.lib.library, f.book, {}, ReviewStatus::fixed, 1), 0u);
    EXPECT_EQ(testing::failure([&] { set_status_many(*f.lib.library, "none", {}, ReviewStatus::fixed, 1); }),
              "Manuscript not found.");
}

TEST_F(DecisionsTest, CommentsAndManualFindings) {
    // The title holds at most 100 characters. The emoji would start inside that limit and end
    // outside it, so the title stops after the 99 letters, while the description keeps the full
    // text.
    const std::string long_line = std::string(99, 'x') + "\xF0\x9F\x98\x80" + std::string(48, 'y');
    // The passage is trimmed before it is looked up, and occurrence 1 means the second place where
    // it stands in the chapter.
    FindingDetail d = add_comment(*f.lib.library, f.book, Passage{f.one, " The colour grey ", 1}, long_line, 1);
    EXPECT_EQ(d.title, std::string(99, 'x'));
    EXPECT_EQ(d.description, long_line);
    EXPECT_EQ(d.kind, IssueKind::editor);
    EXPECT_EQ(d.category, "editor");
    EXPECT_EQ(d.severity, Severity::note);
    EXPECT_EQ(d.evidence[0].quote, "The colour grey");
    EXPECT_EQ(d.evidence[0].occurrence, 1u);
    EXPECT_EQ(d.evidence[0].chapterTitle, "One");
    const std::string key = f.column(d.id, "key");
    EXPECT_EQ(key.substr(0, 14), "comment:local:");
    // The key gets a random part of its own and does not reuse the finding's id.
    EXPECT_NE(key.substr(14), d.id);
    // Only the first line becomes the title, without the carriage return.
    EXPECT_EQ(add_comment(*f.lib.library, f.book, Passage{f.one, "grey", 0}, "Line one\r\nLine two", 1).title,
              "Line one");
    EXPECT_EQ(add_comment(*f.lib.library, f.book, Passage{f.one, "grey", 0}, std::string(150, 'c'), 1).title,
              std::string(100, 'c'));

    // Chapter one has "grey" twice, so occurrence 2 doesn't exist. A manual finding can't name an
    // occurrence, so its quote must stand in the chapter exactly once: "The colour grey" is
    // refused for being there twice, and "red" for not being in chapter one.
    const std::vector<std::pair<std::function<void()>, std::string>> refusals{
        {[&] { add_comment(*f.lib.library, f.book, Passage{f.one, "grey", 2}, "Note", 1); }, needs_passage},
        {[&] { add_comment(*f.lib.library, f.book, Passage{f.one, "grey", 0}, "   ", 1); }, needs_passage},
        {[&] { add_comment(*f.lib.library, f.book, Passage{f.one, "grey", 0}, std::string(4001, 'c'), 1); },
         "Text must be no longer than 4000 characters."},
        {[&] { add_comment(*f.lib.library, f.book, Passage{"gone", "grey", 0}, "Note", 1); },
         "That chapter isn't in this book anymore."},
        {[&] { add_comment(*f.lib.library, f.book, Passage{f.one, "grey", 0}, "Note", 2); }, moved_on},
        {[&] { add_finding(*f.lib.library, f.book, ManualFinding{"Twice", "d", f.one, "The colour grey"}); },
         needs_passage},
        {[&] { add_finding(*f.lib.library, f.book, ManualFinding{"", "d", f.one, "red"}); }, needs_passage},
        {[&] { add_finding(*f.lib.library, f.book, ManualFinding{"t", " ", f.two, "red"}); }, needs_passage},
        {[&] { add_finding(*f.lib.library, f.book, ManualFinding{std::string(301, 't'), "d", f.two, "red"}); },
         "Text must be no longer than 300 characters."},
        {[&] { add_finding(*f.lib.library, f.book, ManualFinding{"t", std::string(6001, 'd'), f.two, "red"}); },
         "Text must be no longer than 6000 characters."},
        {[&] { add_finding(*f.lib.library, f.book, ManualFinding{"t", "d", f.one, "red"}); }, needs_passage},
        {[&] { add_finding(*f.lib.library, "none", ManualFinding{"t", "d", f.two, "red"}); }, "Manuscript not found."},
    };
    // The same count before and after shows that no refused call left a row behind.
    const std::string count = f.lib.sql("SELECT count(*) FROM editorial_finding");
    for (const auto& [call, message] : refusals) EXPECT_EQ(testing::failure(call), message);
    EXPECT_EQ(f.lib.sql("SELECT count(*) FROM editorial_finding"), count);

    d = add_finding(*f.lib.library, f.book, ManualFinding{" Door ", " A door. ", f.two, " red door "});
    EXPECT_EQ(d.title, "Door");
    EXPECT_EQ(d.severity, Severity::minor);
    // No occurrence is stored, since the quote had to be unique to be accepted.
    EXPECT_FALSE(d.evidence[0].occurrence);
    EXPECT_EQ(f.column(d.id, "substr(key,1,7) || json_extract(history,'$[0].action')"), "manual:created");
    EXPECT_EQ(d.kindLabel, "Editor comments");

    f.new_version(1);
    // The chapter id is read again after the new version, so the old revision number is what gets
    // the call refused.
    EXPECT_EQ(testing::failure([&] { add_comment(*f.lib.library, f.book, Passage{f.chapter_id(0), "grey", 0}, "x", 1); }),
              moved_on);
}

}  // namespace
}  // namespace quenbar::editorial::findings
