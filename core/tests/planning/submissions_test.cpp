// The submissions tracker: dates, the response-date rule, rows, counters and failures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "localization/localization.h"
#include "store/library.h"
#include "planning/submission_dates.h"
#include "planning/submissions.h"
#include "support/failure.h"

namespace quenbar::submissions {
namespace {

using namespace std::chrono;
using testing::failure;

// 2025-06-15 12:00 UTC.
constexpr int64_t noon = 1749988800000;

// Sets the process-wide time zone for one scope, so that tests of local dates do not depend on the
// machine. tzset must follow each change to make the C library take up the new TZ.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // replaces the value.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Restoring in the destructor also covers a test that an ASSERT ends early.
    ~TimeZone() {
        if (saved_.empty()) unsetenv("TZ");
        else setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

// Leaves agency and notes empty, so a test names just the fields it is about.
SubmissionDraft draft(const std::string& agent, const std::string& date = "2025-03-07",
                      SubmissionStatus status = SubmissionStatus::queried) {
    return SubmissionDraft{agent, "", date, status, QueryType::query, ""};
}

// After trimming, the text must be exactly year-month-day and a day that exists: 29 February
// passes in 2024 but not in 2025. Anything else is replaced by today rather than rejected. Dates
// are stored as UTC midnight in milliseconds, so noon on 15 June falls back to 00:00 of that day.
TEST(SubmissionDates, QueryDateReadsOnlyWholeRealDays) {
    TimeZone zone("UTC0");
    const int64_t today_ms = utc_midnight_ms(2025y / June / 15d);
    const struct {
        const char* text;
        int64_t stored;
    } cases[] = {
        {"2025-03-07", 1741305600000},
        {"  2024-05-10\t", 1715299200000},
        {"2024-02-29", utc_midnight_ms(2024y / February / 29d)},
        {"2025-02-30", today_ms},
        {"2025-02-29", today_ms},
        {"2025-04-31", today_ms},
        {"10/05/2024", today_ms},
        {"2025-03-07 and more", today_ms},
        {"March 7, 2025", today_ms},
        {"", today_ms},
        {"   ", today_ms},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prepare_entry(draft("A", c.text), noon).query_date_ms, c.stored) << '"' << c.text << '"';
}

// In a TZ string a positive offset means west of Greenwich. The local date decides what today is,
// but it is still stored as UTC midnight: 04:30 UTC on 15 June gives 00:00 UTC on 14 June.
TEST(SubmissionDates, TodayIsTheLocalDate) {
    // 23:30 on 2025-06-14 five hours west of UTC is already 2025-06-15 in UTC.
    TimeZone zone("WST5");
    const int64_t late_evening = utc_midnight_ms(2025y / June / 15d) + 4 * 3600000 + 30 * 60000;
    EXPECT_EQ(date_text(today(late_evening)), "2025-06-14");
    EXPECT_EQ(prepare_entry(draft("A", "not a date"), late_evening).query_date_ms,
              utc_midnight_ms(2025y / June / 14d));
    EXPECT_EQ(draft_defaults(late_evening).queryDate, "2025-06-14");
}

TEST(SubmissionDates, AgeLabels) {
    const auto today = 2025y / June / 15d;
    EXPECT_EQ(age_text(today, today), "Today");
    EXPECT_EQ(age_text(2025y / June / 14d, today), "1 day ago");
    EXPECT_EQ(age_text(2025y / June / 12d, today), "3 days ago");
    EXPECT_EQ(age_text(2025y / June / 5d, today), "10 days ago");
    // A query date in the future has no age, so the label is absent instead of negative.
    EXPECT_EQ(age_text(2025y / June / 16d, today), std::nullopt);
    // The language is global state. It is switched back before the result is checked, so a failed
    // check cannot leave Arabic on for later tests. The expected text has Arabic digits for 10
    // with the words still in English.
    localization::set_language("ar");
    const auto arabic = age_text(2025y / June / 5d, today);
    localization::set_language("en");
    EXPECT_EQ(arabic, "\u0661\u0660 days ago");
}

// One millisecond before the epoch must round down to the previous day; plain integer division
// would give 1970-01-01. The extreme values lie outside the range that is turned into a calendar
// date and read as the epoch instead of overflowing.
TEST(SubmissionDates, StoredTimesFarFromNowReadAsTheEpoch) {
    EXPECT_EQ(date_text(utc_date(-1)), "1969-12-31");
    EXPECT_EQ(date_text(utc_date(INT64_MAX)), "1970-01-01");
    EXPECT_EQ(date_text(utc_date(INT64_MIN)), "1970-01-01");
}

// The name is checked after trimming, so one made of spaces and tabs counts as missing. Agency and
// notes are trimmed as well, line breaks included.
TEST(SubmissionEntry, AgentIsTrimmedAndRequired) {
    EXPECT_EQ(failure([] { prepare_entry(draft(" \t "), noon); }), "Agent name required");
    SubmissionDraft spaced{"  Ann Lee ", "  Lee & Co ", "2025-03-07", SubmissionStatus::full, QueryType::pitch,
                           "\n notes \n"};
    const auto entry = prepare_entry(spaced, noon);
    EXPECT_EQ(entry.agent_name, "Ann Lee");
    EXPECT_EQ(entry.agency_name, "Lee & Co");
    EXPECT_EQ(entry.notes, "notes");
    EXPECT_EQ(entry.status, SubmissionStatus::full);
    EXPECT_EQ(entry.query_type, QueryType::pitch);
}

// Each test gets its own empty in-memory database. The zone is declared before the library, so it
// is set before the library opens and restored after the library is released.
class SubmissionsTest : public ::testing::Test {
protected:
    TimeZone zone{"UTC0"};
    std::shared_ptr<store::Library> library = store::open_library(":memory:");

    // Writes the row directly, bypassing the checks and the response-date rule of add_submission,
    // so tests can store unknown statuses, exact times and chosen creation order. The id doubles
    // as the agent name, and created also fills updated_at.
    void insert(const std::string& id, int64_t query_ms, const std::string& status,
                std::optional<int64_t> response_ms = std::nullopt, int64_t created = 1) {
        auto lock = library->lock();
        store::execute(lock.connection(),
                       "INSERT INTO submission(id,agent_name,query_date,status,response_date,created_at,updated_at) "
                       "VALUES(?1,?1,?2,?3,?4,?5,?5)",
                       {id, query_ms, status, response_ms, created});
    }
    // Two levels of optional are at work: the outer one says whether the row exists, and value()
    // throws if it does not; the inner one is empty when the column is NULL.
    std::optional<int64_t> response_date(const std::string& id) {
        auto lock = library->lock();
        return store::read_one(lock.connection(), "SELECT response_date FROM submission WHERE id=?1", {id},
                               [](const store::Row& row) { return row.optional_integer(0); })
            .value();
    }
    void set_response_date(const std::string& id, int64_t ms) {
        auto lock = library->lock();
        store::execute(lock.connection(), "UPDATE submission SET response_date=?2 WHERE id=?1", {id, ms});
    }
    // Returns a word no counter shows when the label is absent, so the comparison fails with a
    // readable message.
    std::string stat(const SubmissionTracker& tracker, const std::string& label) {
        for (const auto& s : tracker.stats)
            if (s.label == label) return s.value;
        return "missing";
    }
    std::vector<std::string> ids(const SubmissionTracker& tracker) {
        std::vector<std::string> out;
        for (const auto& row : tracker.rows) out.push_back(row.id);
        return out;
    }
};

// A response date is held only while the status is accepted or rejected. Saving again with the
// same status keeps the date, and moving to an undecided or withdrawn status clears it.
TEST_F(SubmissionsTest, ResponseDateFollowsTheStatus) {
    const auto requested = add_submission(*library, draft("R", "2025-03-07", SubmissionStatus::requested));
    EXPECT_EQ(response_date(requested.id), std::nullopt);

    const auto accepted = add_submission(*library, draft("A", "2025-03-07", SubmissionStatus::accepted));
    ASSERT_TRUE(response_date(accepted.id));
    // Replaces the current time with 1000, a value the clock cannot produce now, so a date that is
    // kept can be told from one that is set again.
    set_response_date(accepted.id, 1000);
    update_submission(*library, accepted.id, draft("A", "2025-03-08", SubmissionStatus::accepted));
    EXPECT_EQ(response_date(accepted.id), 1000);
    set_status(*library, accepted.id, SubmissionStatus::accepted);
    EXPECT_EQ(response_date(accepted.id), 1000);

    update_submission(*library, accepted.id, draft("A", "2025-03-08", SubmissionStatus::full));
    EXPECT_EQ(response_date(accepted.id), std::nullopt);
    set_status(*library, accepted.id, SubmissionStatus::rejected);
    // The date was cleared in the step before, so rejecting must store a new one; being above 1000
    // shows the old value did not come back.
    EXPECT_GT(response_date(accepted.id).value_or(0), 1000);
    set_status(*library, accepted.id, SubmissionStatus::withdrawn);
    EXPECT_EQ(response_date(accepted.id), std::nullopt);
}

// A row carries display text and a draft for editing it again. The draft holds the trimmed values
// without decoration: the agency is "@ Lee Agency" for show but "Lee Agency" in the draft.
TEST_F(SubmissionsTest, RowsCarryLabelsAndTheirDraft) {
    SubmissionDraft full{" Ann ", " Lee Agency ", "2025-03-07", SubmissionStatus::full, QueryType::submission,
                         " wants 50 pages "};
    const auto row = add_submission(*library, full);
    EXPECT_EQ(row.agent, "Ann");
    EXPECT_EQ(row.agency, "@ Lee Agency");
    EXPECT_EQ(row.queryDate, "2025-03-07");
    EXPECT_EQ(row.queryType, "Submission");
    EXPECT_EQ(row.notes, "wants 50 pages");
    EXPECT_EQ(row.statusLabel, "Full MS");
    EXPECT_EQ(row.statusTone, Tone::ai);
    EXPECT_EQ(row.draft, (SubmissionDraft{"Ann", "Lee Agency", "2025-03-07", SubmissionStatus::full,
                                          QueryType::submission, "wants 50 pages"}));

    const auto bare = add_submission(*library, draft("Bo"));
    // Empty agency and notes are absent from the displayed row, so no blank line is drawn, while
    // the draft keeps an empty string.
    EXPECT_EQ(bare.agency, std::nullopt);
    EXPECT_EQ(bare.notes, std::nullopt);
    EXPECT_EQ(bare.draft.agencyName, "");

    // Stored statuses match by exact case, so "Full" is read as queried. Query date 0 is 1970,
    // which sorts this row last and lets the checks use back().
    insert("odd", 0, "Full");
    const auto tracker = submission_summary(*library, std::nullopt);
    ASSERT_EQ(tracker.rows.back().id, "odd");
    EXPECT_EQ(tracker.rows.back().status, SubmissionStatus::queried);
    EXPECT_EQ(tracker.rows.back().statusLabel, "Queried");
}

// Four rows test the tie-breaks around one day: late was created at 7 and precedes a and b at 5,
// which fall back to id order. The row old has the highest creation time but the earliest date, so
// it still comes last.
TEST_F(SubmissionsTest, ListOrderIsNewestDateThenLatestCreatedThenId) {
    const int64_t day = utc_midnight_ms(2025y / March / 7d);
    insert("b", day, "queried", std::nullopt, 5);
    insert("a", day, "queried", std::nullopt, 5);
    insert("old", day - day_ms, "queried", std::nullopt, 9);
    insert("late", day, "queried", std::nullopt, 7);
    insert("new", day + day_ms, "queried", std::nullopt, 1);
    EXPECT_EQ(ids(submission_summary(*library, std::nullopt)),
              (std::vector<std::string>{"new", "late", "a", "b", "old"}));
}

// The average is taken in whole days: 1 and 2 give 1.5, shown as 2d, and -1 and -2 give -1.5,
// shown as -2d. No responses give 0d instead of a division by zero.
TEST_F(SubmissionsTest, AverageResponseRoundsHalvesAwayFromZero) {
    const int64_t q = utc_midnight_ms(2025y / March / 1d);
    const struct {
        std::vector<int> days;
        const char* average;
    } cases[] = {{{10, 4}, "7d"}, {{1, 2}, "2d"}, {{}, "0d"}, {{-1, -2}, "-2d"}, {{0, 1, 1}, "1d"}};
    for (const auto& c : cases) {
        // A new library per case keeps the rows of earlier cases out of the average.
        library = store::open_library(":memory:");
        // Has no response and must be left out of the divisor: with it, 10 and 4 would average
        // 14/3 and show 5d instead of 7d.
        insert("waiting", q, "queried");
        for (size_t i = 0; i < c.days.size(); ++i)
            // A response late in its day still counts by its date.
            insert("r" + std::to_string(i), q, "rejected", q + c.days[i] * day_ms + 23 * 3600000);
        EXPECT_EQ(stat(submission_summary(*library, std::nullopt), "Avg Response"), c.average);
    }
}

// The counters ignore the filter, which here matches nothing. Requested groups requested, partial
// and full, hence 3. The rejected and accepted rows were inserted without response dates, so the
// average stays at 0d.
TEST_F(SubmissionsTest, CountersCountEveryRowWhateverTheFilter) {
    const int64_t q = utc_midnight_ms(2025y / March / 1d);
    int n = 0;
    for (const char* status : {"queried", "queried", "requested", "partial", "full", "rejected", "accepted"})
        insert(std::to_string(n++), q, status);
    const auto tracker = submission_summary(*library, SubmissionStatus::withdrawn);
    std::vector<std::string> line;
    for (const auto& s : tracker.stats) line.push_back(s.label + " " + s.value);
    EXPECT_EQ(line, (std::vector<std::string>{"Total 7", "Pending 2", "Requested 3", "Rejected 1", "Accepted 1",
                                              "Withdrawn 0", "Avg Response 0d"}));
    EXPECT_TRUE(tracker.rows.empty());
    EXPECT_EQ(tracker.empty, "No submissions match this filter.");
    ASSERT_EQ(tracker.filters.size(), 8u);
    EXPECT_FALSE(tracker.filters[0].selected);
    EXPECT_TRUE(tracker.filters[7].selected);
    EXPECT_EQ(tracker.filters[7].label, "Withdrawn");

    // The filter is narrower than the counter: partial adds to Requested above, but filtering by
    // it yields that one row.
    const auto partial = submission_summary(*library, SubmissionStatus::partial);
    ASSERT_EQ(partial.rows.size(), 1u);
    EXPECT_EQ(partial.empty, std::nullopt);
}

// With no rows the counters are left out altogether rather than shown as zeros. The filters
// remain, being All plus the seven statuses, and the message differs from the one for a filter
// without matches.
TEST_F(SubmissionsTest, EmptyLibrary) {
    const auto tracker = submission_summary(*library, std::nullopt);
    EXPECT_EQ(tracker.title, "Submission Tracker");
    EXPECT_EQ(tracker.addLabel, "Add");
    EXPECT_TRUE(tracker.stats.empty());
    EXPECT_EQ(tracker.statuses.size(), 7u);
    ASSERT_EQ(tracker.filters.size(), 8u);
    EXPECT_EQ(tracker.filters[0].label, "All");
    EXPECT_TRUE(tracker.filters[0].selected);
    EXPECT_EQ(tracker.empty, "No submissions yet. Track your agent queries here.");
}

TEST_F(SubmissionsTest, UnknownIdsAreNotFoundAndChangeNothing) {
    const auto row = add_submission(*library, draft("Ann"));
    const std::string gone = "That submission is no longer in your library.";
    EXPECT_EQ(failure([&] { update_submission(*library, "nope", draft("X")); }), gone);
    EXPECT_EQ(failure([&] { set_status(*library, "nope", SubmissionStatus::accepted); }), gone);
    // The id is valid here, so the blank name causes the failure; the next check shows the stored
    // row kept its old name.
    EXPECT_EQ(failure([&] { update_submission(*library, row.id, draft(" ")); }), "Agent name required");
    EXPECT_EQ(submission_summary(*library, std::nullopt).rows.at(0).agent, "Ann");
    delete_submission(*library, row.id);
    // A second delete of the same id fails as not found, unlike a call that treats a missing row
    // as already done.
    EXPECT_EQ(failure([&] { delete_submission(*library, row.id); }), gone);
    EXPECT_EQ(failure([&] { add_submission(*library, draft("")); }), "Agent name required");
    EXPECT_TRUE(submission_summary(*library, std::nullopt).rows.empty());
}

// The form lists the types in a fixed order, and each label is paired with its own enum value.
TEST(SubmissionForm, TypesInOrder) {
    const auto form = submission_form();
    ASSERT_EQ(form.types.size(), 3u);
    EXPECT_EQ(form.types[0].label, "Query Letter");
    EXPECT_EQ(form.types[2].queryType, QueryType::submission);
    EXPECT_EQ(form.types[2].label, "Direct Submission");
}

}  // namespace
}  // namespace quenbar::submissions
