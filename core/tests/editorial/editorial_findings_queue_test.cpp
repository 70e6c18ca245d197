/*
 * Checks how findings are listed, filtered, counted and described, in the queue of a whole book,
 * in the list of one chapter and in the detail of one finding, along with the label functions
 * behind them. Tests add findings through f.add and then change single columns with f.set to reach
 * a status, an approval or a time. The queries read the stored rows on each call, so a result
 * reflects the changes made just before it.
 */
#include <gtest/gtest.h>

#include "editorial/findings.h"
#include "localization/localization.h"
#include "support/failure.h"
#include "support/findings_library.h"

namespace quenbar::editorial::findings {
namespace {

// Googletest builds a new fixture for each test, so findings don't carry over from one test to the
// next.
struct QueueTest : ::testing::Test {
    testing::FindingsLibrary f;

    // Narrows by nothing except the status passed in. The default is all, since open would leave
    // out intentional, dismissed and fixed findings.
    QueueFilter filter(QueueStatus status = QueueStatus{QueueStatus::all{}}) {
        return QueueFilter{"", status, std::nullopt, std::nullopt, "", QueueSort::severityFirst};
    }
    std::vector<std::string> ids(const FindingQueue& queue) {
        std::vector<std::string> out;
        for (const auto& row : queue.rows) out.push_back(row.findingId);
        return out;
    }
};

TEST_F(QueueTest, EmptyBookAndUnknownBook) {
    const FindingQueue queue = list_findings(*f.lib.library, f.book, filter());
    EXPECT_TRUE(queue.rows.empty());
    EXPECT_EQ(queue.countLabel, "0 of 0 findings");
    EXPECT_EQ(queue.emptyMessage, "No findings match these filters.");
    EXPECT_TRUE(queue.categories.empty());
    std::vector<std::string> labels;
    for (const auto& option : queue.statusOptions) labels.push_back(option.label);
    // The order is part of the contract: five combined choices come first, then the seven single
    // statuses, which makes index 11 the last entry, recheck.
    EXPECT_EQ(labels, (std::vector<std::string>{"Open", "Needs a decision", "Decided", "Approved", "All", "Unreviewed",
                                                "Confirmed issue", "Query author", "Intentional", "Dismissed", "Fixed",
                                                "Needs another pass"}));
    EXPECT_EQ(queue.statusOptions[11].status, (QueueStatus{QueueStatus::only{ReviewStatus::recheck}}));
    EXPECT_EQ(testing::failure([&] { list_findings(*f.lib.library, "none", filter()); }), "Manuscript not found.");
    EXPECT_EQ(testing::failure([&] { finding_detail(*f.lib.library, f.book, "none"); }), "Finding not found.");
    // The chapter list answers an unknown book with no items, where the queue and the detail
    // refuse it with a message.
    EXPECT_TRUE(filter_findings(*f.lib.library, "none", f.one, IssueFilter::all, {}).items.empty());
}

TEST_F(QueueTest, StatusFiltersAndCounts) {
    // The numbers in the cases below are positions in this array, from 0 for unreviewed to 6 for
    // recheck, so reordering it changes what they mean.
    const ReviewStatus all[] = {ReviewStatus::unreviewed, ReviewStatus::confirmed, ReviewStatus::query,
                                ReviewStatus::intentional, ReviewStatus::dismissed, ReviewStatus::fixed,
                                ReviewStatus::recheck};
    std::vector<std::string> id;
    for (ReviewStatus s : all) {
        // Severity is the same throughout, so it can't decide the order. The rows are expected in
        // the order they were added, not sorted by title.
        id.push_back(f.add(status_key(s), status_key(s), "prose", Severity::minor, {f.in_one("grey")}));
        f.set(id.back(), "status='" + status_key(s) + "'");
    }
    f.set(id[1], "approved=1");
    // Open and decided overlap: confirmed (1) and query (2) are in both, as they are decided but
    // not finished with. Pending holds only unreviewed and recheck. Approved follows the approval
    // flag, set on the confirmed finding alone.
    const std::vector<std::pair<QueueStatus, std::vector<int>>> cases{
        {QueueStatus{QueueStatus::open{}}, {0, 1, 2, 6}},
        {QueueStatus{QueueStatus::pending{}}, {0, 6}},
        {QueueStatus{QueueStatus::decided{}}, {1, 2, 3, 4, 5}},
        {QueueStatus{QueueStatus::approved{}}, {1}},
        {QueueStatus{QueueStatus::all{}}, {0, 1, 2, 3, 4, 5, 6}},
        {QueueStatus{QueueStatus::only{ReviewStatus::fixed}}, {5}},
    };
    for (const auto& [status, expected] : cases) {
        std::vector<std::string> want;
        for (int i : expected) want.push_back(id[i]);
        const FindingQueue queue = list_findings(*f.lib.library, f.book, filter(status));
        EXPECT_EQ(ids(queue), want);
        // The second figure is the whole book, not the filtered part: open gives "4 of 7
        // findings".
        EXPECT_EQ(queue.countLabel, std::to_string(want.size()) + " of 7 findings");
    }
    const FindingQueue one = list_findings(*f.lib.library, f.book, filter(QueueStatus{QueueStatus::approved{}}));
    EXPECT_EQ(one.countLabel, "1 of 7 findings");
    // An approved finding still shows its review status here, not its approval.
    EXPECT_EQ(one.rows[0].statusLabel, "Confirmed issue");
    EXPECT_EQ(one.rows[0].whereLabel, "One");
    EXPECT_EQ(one.rows[0].categoryLabel, "Prose consistency");
    EXPECT_EQ(one.rows[0].group, FindingGroup::style);
    EXPECT_FALSE(one.emptyMessage);
}

TEST_F(QueueTest, InArabicTheCountTakesTheInterfaceDigits) {
    std::vector<std::string> id;
    for (const char* key : {"a", "b", "c"}) id.push_back(f.add(key, key, "prose", Severity::minor, {f.in_one("grey")}));
    f.set(id[0], "approved=1, status='confirmed'");
    // The language applies to the whole process, so it is switched only around the call and is
    // English again before the comparison.
    localization::set_language("ar");
    const FindingQueue one = list_findings(*f.lib.library, f.book, filter(QueueStatus{QueueStatus::approved{}}));
    localization::set_language("en");
    EXPECT_EQ(one.countLabel, "\u0661 of \u0663 findings");
}

TEST_F(QueueTest, SearchAssigneeCategorySeverityAndSort) {
    const std::string a = f.add("a", "Grey or gray", "style", Severity::minor, {f.in_one("grey")});
    const std::string b = f.add("b", "Door", "continuity", Severity::major, {});
    const std::string c = f.add("c", "Red", "timeline", Severity::major, {f.in_two("red")});
    const std::string d = f.add("d", "Other", "zeta", Severity::note, {f.in_two("door")});
    // The same word goes into the query of one finding and the note of another, which shows that
    // the search reads the query but not the note.
    f.set(a, "query='ask about the hyphen', assignee='Ann Lee', updated_at=50");
    // The four update times differ and disagree with the severity order, so the two sorts can't
    // pass for each other.
    f.set(b, "note='hyphen in the note only', updated_at=40");
    f.set(c, "updated_at=90");
    f.set(d, "updated_at=10");
    struct Case {
        std::string search, assigned;
        std::optional<std::string> category;
        std::optional<Severity> severity;
        QueueSort sort;
        std::vector<std::string> want;
    };
    // Severity first gives major, major, minor, note, and b stays ahead of c although c changed
    // later (90 against 40). Recently changed goes by time: 90, 50, 40, 10. The assignee matches
    // on part of the name in any case, while a category must match exactly, so "Timeline" finds
    // nothing. "about door" finds b, whose title is only "Door", so the search covers more than
    // titles.
    const std::vector<Case> cases{
        {"  HYPHEN ", "", {}, {}, QueueSort::severityFirst, {a}},
        {"", "ann", {}, {}, QueueSort::severityFirst, {a}},
        {"", "", {}, {}, QueueSort::severityFirst, {b, c, a, d}},
        {"", "", {}, {}, QueueSort::recentlyChanged, {c, a, b, d}},
        {"", "", "timeline", {}, QueueSort::severityFirst, {c}},
        {"", "", "Timeline", {}, QueueSort::severityFirst, {}},
        {"", "", {}, Severity::note, QueueSort::severityFirst, {d}},
        {"about door", "", {}, {}, QueueSort::severityFirst, {b}},
    };
    for (const auto& k : cases) {
        const FindingQueue queue = list_findings(
            *f.lib.library, f.book, QueueFilter{k.search, QueueStatus{QueueStatus::all{}}, k.category, k.severity,
                                                k.assigned, k.sort});
        EXPECT_EQ(ids(queue), k.want) << k.search << "|" << k.assigned;
        // The category options describe the whole book and are sorted by key. They stay the same
        // in every case, even the one without rows, so a filter can't remove the choices needed to
        // leave it. The unfamiliar "zeta" gets the general label.
        std::vector<std::string> categories;
        for (const auto& option : queue.categories) categories.push_back(option.category + "=" + option.label);
        EXPECT_EQ(categories, (std::vector<std::string>{"continuity=Continuity", "style=House style",
                                                        "timeline=Timeline and world rules", "zeta=Review findings"}));
    }
    const FindingQueue queue = list_findings(*f.lib.library, f.book, filter());
    // The first row is b, which was added without evidence and so has no chapter to name.
    EXPECT_EQ(queue.rows[0].whereLabel, "");
}

TEST_F(QueueTest, LabelsTables) {
    // The mechanical_ prefix is enough for the style group. Matching is case-sensitive, so "Style"
    // ends up in other, as does a category without a group of its own.
    const std::vector<std::pair<std::string, FindingGroup>> groups{
        {"style", FindingGroup::style},         {"prose", FindingGroup::style},
        {"mechanical_x", FindingGroup::style},  {"location", FindingGroup::continuity},
        {"world_rule", FindingGroup::continuity}, {"relationship", FindingGroup::continuity},
        {"Style", FindingGroup::other},         {"developmental", FindingGroup::other},
    };
    for (const auto& [category, group] : groups) EXPECT_EQ(category_group(category), group) << category;
    EXPECT_EQ(group_label("mechanical_passive"), "Passive Voice");
    EXPECT_EQ(group_label("plot_hole"), "Continuity");

    struct SourceCase {
        std::string key;
        std::vector<nlohmann::json> history;
        IssueKind kind;
        std::string label;
    };
    auto event = [](const char* actor, const char* action) { return nlohmann::json{{"action", action}, {"actor", actor}}; };
    // A key beginning with comment:local: marks an editor comment even without history. Otherwise
    // action and actor are read together: source_rule counts from preflight but not from editor,
    // while source_ai counts from someone as well. An editor's created event wins over a source_ai
    // event before it. An entry that isn't an object is passed over without an error.
    const std::vector<SourceCase> sources{
        {"comment:local:1", {}, IssueKind::editor, "Editor comments"},
        {"k", {}, IssueKind::unknown, "Review findings"},
        {"k", {event("x", "source_ai"), event("editor", "created")}, IssueKind::editor, "Editor comments"},
        {"k", {event("preflight", "source_rule")}, IssueKind::rule, "Rule matches"},
        {"k", {event("editor", "source_rule")}, IssueKind::unknown, "Review findings"},
        {"k", {event("someone", "source_ai")}, IssueKind::ai, "AI suggestions"},
        {"k", {nlohmann::json("not an event")}, IssueKind::unknown, "Review findings"},
    };
    for (const auto& s : sources) {
        Finding finding;
        finding.key = s.key;
        finding.history = s.history;
        EXPECT_EQ(source_label(finding).kind, s.kind) << s.key;
        EXPECT_EQ(source_label(finding).label, s.label) << s.key;
    }
    // The category alone doesn't decide: the same mechanical finding has fixed text when its
    // source is a rule and none when it is AI.
    Finding rule;
    rule.category = "mechanical_filler";
    rule.history = {event("preflight", "source_rule")};
    EXPECT_TRUE(has_fixed_text(rule));
    rule.history = {event("preflight", "source_ai")};
    EXPECT_FALSE(has_fixed_text(rule));

    // Offsets are applied, so 12:00+02:00 and 10:00Z are the same instant. A day missing from the
    // calendar or a space in place of the T gives no value.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> times{
        {"1970-01-01T00:00:01.500Z", 1500},
        {"2025-03-01T10:00:00Z", 1740823200000},
        {"2025-03-01T12:00:00+02:00", 1740823200000},
        {"2025-02-30T10:00:00Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"2025-03-01 10:00:00Z", std::nullopt},
    };
    for (const auto& [text, ms] : times) EXPECT_EQ(parse_utc_time(text), ms) << text;
}

TEST_F(QueueTest, DetailHistoryStalenessAndChapters) {
    const std::string id = f.add("a", "Both", "continuity", Severity::major, {f.in_one("grey"), f.in_two("red")});
    nlohmann::json history = nlohmann::json::array();
    // Twenty events, more than the detail returns, one second apart from 00 to 18. The last has a
    // time that can't be read.
    for (int i = 0; i < 20; ++i)
        history.push_back({{"action", "decision_step_" + std::to_string(i)},
                           {"actor", "editor"},
                           {"at", i == 19 ? "not a time" : "2025-01-01T00:00:" + std::string(i < 10 ? "0" : "") +
                                                               std::to_string(i) + ".000Z"}});
    {
        auto lock = f.lib.library->lock();
        store::execute(lock.connection(), "UPDATE editorial_finding SET history=?2, suggestion='Try this.' WHERE id=?1",
                       {id, history.dump()});
    }
    FindingDetail d = finding_detail(*f.lib.library, f.book, id);
    // The newest twelve events come first, so steps 19 down to 8 remain and index 11 is step 8.
    // Underscores in the action become spaces.
    ASSERT_EQ(d.history.size(), 12u);
    EXPECT_EQ(d.history[0].action, "decision step 19");
    // An unreadable time becomes 0 and the event is kept, not dropped.
    EXPECT_EQ(d.history[0].atMs, 0);
    // Step 18 happened 18 seconds after the start of 2025 in UTC, which is 1735689600 seconds, so
    // 1735689618000 in milliseconds.
    EXPECT_EQ(d.history[1].atMs, 1735689618000);
    EXPECT_EQ(d.history[11].action, "decision step 8");
    EXPECT_TRUE(d.multiChapter);
    EXPECT_EQ(d.assessmentLabel, "Possible error");
    // No query has been written, so the draft starts from the suggestion.
    EXPECT_EQ(d.queryDraft, "Try this.");
    EXPECT_FALSE(d.stale);
    EXPECT_FALSE(d.fromVersion);
    EXPECT_FALSE(d.canApprove);
    EXPECT_FALSE(d.clientResponse);

    // Both chapters list it, and their notes quote their own passage.
    EXPECT_EQ(filter_findings(*f.lib.library, f.book, f.two, IssueFilter::all, {}).items.size(), 1u);
    const auto notes = status_counts(*f.lib.library, f.book, f.two);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].quote, "red");
    EXPECT_EQ(notes[0].label, "Private · Unreviewed");
    f.set(id, "approved=1, status='confirmed'");
    // Approval replaces the whole "Private" label, review status included.
    EXPECT_EQ(status_counts(*f.lib.library, f.book, f.one)[0].label, "Approved for client");

    // After a new version a check sees it again, but it stays in recheck: the
    // detail names where it came from, the queue row doesn't.
    f.new_version(1);
    // The new version has already moved the confirmed finding to recheck. Raising the last seen
    // version by hand stands for a check that found it again.
    f.set(id, "last_seen_revision=2");
    d = finding_detail(*f.lib.library, f.book, id);
    EXPECT_EQ(d.status, ReviewStatus::recheck);
    EXPECT_TRUE(d.stale);
    EXPECT_EQ(d.fromVersion, "From Version 2");
    EXPECT_FALSE(list_findings(*f.lib.library, f.book, filter()).rows[0].fromVersion);
    // Last seen in version 1 while the book is at version 2, the finding now carries its origin in
    // the queue row too.
    f.set(id, "last_seen_revision=1");
    EXPECT_EQ(list_findings(*f.lib.library, f.book, filter()).rows[0].fromVersion, "From Version 1");
}

TEST_F(QueueTest, ChapterFindingsFiltersKeepAndOrder) {
    const std::string other = f.add("o", "Other", "developmental", Severity::minor, {f.in_one("grey")});
    const std::string style = f.add("s", "Style", "style", Severity::minor, {f.in_one("grey")});
    const std::string cont = f.add("c", "Cont", "continuity", Severity::minor, {f.in_one("grey")});
    const std::string done = f.add("d", "Done", "continuity", Severity::minor, {f.in_one("grey")});
    f.add("x", "Elsewhere", "style", Severity::minor, {f.in_two("red")});
    f.set(done, "status='confirmed'");
    // Each call also checks the undecided count, which stays at 3 whatever the filter or the kept
    // ids: the confirmed finding and the one in the other chapter are left out.
    auto listed = [&](IssueFilter filter, std::vector<std::string> keep = {}) {
        const ChapterIssues issues = filter_findings(*f.lib.library, f.book, f.one, filter, keep);
        EXPECT_EQ(issues.undecided, 3u);
        std::vector<std::string> out;
        for (const auto& item : issues.items) out.push_back(item.findingId);
        return out;
    };
    // All means all undecided findings, so the confirmed one is missing. The order is continuity,
    // style, other, the reverse of how these three were added.
    EXPECT_EQ(listed(IssueFilter::all), (std::vector<std::string>{cont, style, other}));
    EXPECT_EQ(listed(IssueFilter::continuity), (std::vector<std::string>{cont}));
    EXPECT_EQ(listed(IssueFilter::style), (std::vector<std::string>{style}));
    EXPECT_EQ(listed(IssueFilter::decided), (std::vector<std::string>{done}));
    // An id in the keep list stays although the filter would drop it: the finding is decided, yet
    // it is listed after the undecided match.
    EXPECT_EQ(listed(IssueFilter::continuity, {done}), (std::vector<std::string>{cont, done}));
    const ChapterIssues issues = filter_findings(*f.lib.library, f.book, f.one, IssueFilter::decided, {});
    EXPECT_EQ(issues.items[0].meta, "AI suggestions · Confirmed issue");
    EXPECT_FALSE(issues.items[0].needsDecision);
}

}  // namespace
}  // namespace quenbar::editorial::findings
