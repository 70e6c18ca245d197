/*
 * Turns saves and finished sprints into rows of writing_session and sprint_run, and reads them
 * back as sprint summaries and today's progress. Both sprint writers first settle the sprint's
 * end, active time and words through close, then insert only if that sprint is not yet logged. A
 * library-wide sprint may add a writing session too, while a book's sprint adds only its log row.
 * Functions that take a Library lock it themselves; those that take a Connection rely on the
 * caller to hold it.
 */
#include "progress/stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "localization/compact_count.h"
#include "localization/localization.h"
#include "store/ids.h"
#include "store/sessions.h"
#include "store/settings.h"
#include "shared/time_util.h"

namespace quenbar::stats {
namespace {

constexpr int64_t max_i64 = std::numeric_limits<int64_t>::max();

// Adding overflows only when both numbers share a sign, so the sign of b tells which limit was
// passed.
int64_t add_sat(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? max_i64 : std::numeric_limits<int64_t>::min();
    return out;
}

int64_t sub_sat(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? max_i64 : std::numeric_limits<int64_t>::min();
    return out;
}

// A sprint's final figures: ended_at in milliseconds, active_seconds without pauses and never
// above the planned length, words never negative.
struct ClosedSprint {
    int64_t ended_at = 0;
    int64_t active_seconds = 0;
    int64_t words = 0;
};

// Closes the sprint's clock at `now` the way stopping it would, so an unstopped
// sprint records too; a late recording ends at the planned end.
ClosedSprint close(const Sprint& sprint, uint64_t current_words, int64_t now) {
    int64_t paused = sprint.pausedTotalMs;
    // A pause still open at `now` is not yet in pausedTotalMs, so its length is added here. With a
    // stop time set, the stored total is used as it is.
    if (!sprint.stoppedAtMs && sprint.pausedAtMs) paused = add_sat(paused, std::max<int64_t>(0, sub_sat(now, *sprint.pausedAtMs)));
    ClosedSprint closed;
    // Widened before multiplying, since a 32-bit product would wrap for long durations.
    const int64_t planned_ms = static_cast<int64_t>(sprint.setup.durationS) * 1000;
    // Planned end is start plus pauses plus duration. Started at 0 with 60000 ms paused and 1500 s
    // planned, a recording at 2000000 ends at 1560000 and counts 1500 active seconds. The outer
    // max keeps the end from falling before the start if the clock was set back.
    closed.ended_at = sprint.stoppedAtMs
                          ? *sprint.stoppedAtMs
                          : std::max(sprint.startedAtMs,
                                     std::min(now, add_sat(add_sat(sprint.startedAtMs, paused), planned_ms)));
    const int64_t active_ms = std::max<int64_t>(0, sub_sat(sub_sat(closed.ended_at, sprint.startedAtMs), paused));
    closed.active_seconds = std::min<int64_t>(active_ms / 1000, sprint.setup.durationS);
    const uint64_t grown = current_words > sprint.startWords ? current_words - sprint.startWords : 0;
    // Capped before the cast, because the words column takes a signed 64-bit number.
    closed.words = static_cast<int64_t>(std::min<uint64_t>(grown, max_i64));
    return closed;
}

// An unsigned 32-bit decimal: an optional "+", then digits only.
std::optional<uint32_t> read_goal(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so value stays small enough that the next multiplication by
        // ten cannot wrap 64 bits, however long the text is.
        if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

// The time spent is estimated from the gap since the newest session of any book: a save 120 s
// later counts 120 s, one an hour later counts 300. The very first session counts 0.
void record_saved_words(store::Connection& connection, const std::string& book_id, uint64_t words, int64_t now_ms) {
    if (words == 0) return;
    const auto last = store::newest_session_time(connection);
    int64_t duration = 0;
    if (last) {
        int64_t elapsed;
        // If the gap itself overflows, its direction decides: a clock that went back gives 0, a
        // huge jump forward gives the 300 s cap.
        if (__builtin_sub_overflow(now_ms, *last, &elapsed)) elapsed = now_ms < *last ? 0 : 300000;
        duration = std::clamp<int64_t>(elapsed / 1000, 0, 300);
    }
    store::insert_session(connection,
                          {.book_id = book_id,
                           .words = static_cast<int64_t>(std::min<uint64_t>(words, max_i64)),
                           .duration = duration,
                           .date = time_util::local_date(now_ms),
                           .created_at = now_ms});
}

// A sprint is recognised by its start time and project, so a repeated call inserts nothing. IS is
// used for the project because = would never match a NULL one.
void record_sprint(store::Library& library, const Sprint& sprint, uint64_t current_words, int64_t now_ms) {
    const ClosedSprint closed = close(sprint, current_words, now_ms);
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    store::execute(connection,
                   "INSERT INTO sprint_run (id, project_id, duration_seconds, words_written, started_at, ended_at)\n"
                   "            SELECT ?1, ?2, ?3, ?4, ?5, ?6 WHERE NOT EXISTS (SELECT 1 FROM sprint_run WHERE "
                   "started_at = ?5 AND project_id IS ?2)",
                   {store::new_id(), sprint.projectId, closed.active_seconds, closed.words, sprint.startedAtMs,
                    closed.ended_at});
    transaction.commit();
}

SprintRecord record_session(store::Library& library, const Sprint& sprint, uint64_t current_words, int64_t now_ms) {
    const ClosedSprint closed = close(sprint, current_words, now_ms);
    auto lock = library.lock();
    auto& connection = lock.connection();
    store::Transaction transaction(connection, store::Transaction::Kind::Immediate);
    // The number of inserted rows tells a new sprint from a repeated one. Without it, a second
    // call would find the sprint already logged yet count its words again as a session.
    const int inserted = store::execute(
        connection,
        "INSERT INTO sprint_run(id,project_id,duration_seconds,words_written,started_at,ended_at)\n"
        "            SELECT ?1,NULL,?2,?3,?4,?5 WHERE NOT EXISTS(SELECT 1 FROM sprint_run WHERE started_at=?4 AND "
        "project_id IS NULL)",
        {store::new_id(), closed.active_seconds, closed.words, sprint.startedAtMs, closed.ended_at});
    // Through the session table's own writer, so its memo of the newest session stays right.
    if (closed.words > 0 && inserted == 1)
        store::insert_session(connection, {.book_id = std::nullopt,
                                           .words = closed.words,
                                           .duration = closed.active_seconds,
                                           .date = time_util::local_date(now_ms),
                                           .created_at = now_ms});
    // Log row and session are committed together, so a sprint cannot be logged with its words
    // missing from the sessions.
    transaction.commit();
    return sprint_summary_text(static_cast<uint64_t>(closed.words), static_cast<uint64_t>(closed.active_seconds));
}

std::vector<SprintRecord> sprint_totals(store::Library& library, uint32_t limit) {
    auto lock = library.lock();
    // The active time is held between 0 and the span from start to end: 1500 s stored over a span
    // of 1200 s reads as 1200. A row without an end keeps its stored duration. The id settles the
    // order of sprints with equal starts, so the limit cuts at a stable place.
    return store::collect_rows(
        lock.connection(),
        "SELECT words_written,max(0,min(duration_seconds,COALESCE((ended_at-started_at)/1000,duration_seconds))) "
        "FROM sprint_run ORDER BY started_at DESC,id DESC LIMIT ?1",
        {limit}, [](const store::Row& row) {
            return sprint_summary_text(static_cast<uint64_t>(std::max<int64_t>(0, row.integer(0))),
                                       static_cast<uint64_t>(std::max<int64_t>(0, row.integer(1))));
        });
}

uint32_t stored_daily_goal(store::Connection& connection) {
    const auto stored = store::get_setting(connection, "writing.daily_goal");
    const auto goal = stored ? read_goal(*stored) : std::nullopt;
    return goal.value_or(1000);
}

// Callers may divide by this result, as daily_progress does, so a stored 0 must not get through.
uint32_t daily_goal(store::Connection& connection) {
    const uint32_t goal = stored_daily_goal(connection);
    return goal > 0 ? goal : 1000;
}

DailyProgress daily_progress(store::Connection& connection) {
    const std::string today = time_util::local_date(time_util::now_ms());
    // An aggregate without GROUP BY returns one row even when no session matches, and COALESCE
    // makes its sum 0, so the result can be dereferenced.
    const int64_t sum = *store::read_one(connection, "SELECT COALESCE(SUM(words), 0) FROM writing_session WHERE date = ?1",
                                         {today}, [](const store::Row& row) { return row.integer(0); });
    DailyProgress progress;
    progress.todayWords = static_cast<uint64_t>(std::max<int64_t>(0, sum));
    progress.goal = daily_goal(connection);
    progress.reached = progress.todayWords >= progress.goal;
    progress.fraction = std::min(1.0, static_cast<double>(progress.todayWords) / progress.goal);
    progress.label = localization::compact_count(progress.todayWords) + " / " +
                     localization::compact_count(progress.goal) + " today";
    return progress;
}

SprintRecord sprint_summary_text(uint64_t words, uint64_t seconds) {
    uint64_t wpm = 0;
    // 500 words in 1500 s give 20 wpm. With no time measured the rate stays 0 instead of dividing
    // by zero.
    if (seconds > 0) {
        const double rate = std::round(static_cast<double>(words) * 60.0 / static_cast<double>(seconds));
        // Converting a double of 2^64 or more to uint64_t is undefined, so such rates are held at
        // the largest value.
        wpm = rate >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(rate);
    }
    return SprintRecord{.words = localization::word_count_text(words),
                        .time = "in " + std::to_string(seconds / 60) + "m " + std::to_string(seconds % 60) + "s",
                        .wpm = std::to_string(wpm) + " wpm"};
}

}  // namespace quenbar::stats
