#pragma once
// Writing progress: sessions recorded from saves and sprints, the sprint log and
// today's words against the daily goal.

#include <cstdint>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"
#include "store/library.h"

namespace quenbar::stats {

// Records the words a save added as a writing session, inside the caller's transaction.
void record_saved_words(store::Connection& connection, const std::string& book_id, uint64_t words, int64_t now_ms);

// Stores a finished sprint of one book; the same sprint again stores nothing.
void record_sprint(store::Library& library, const Sprint& sprint, uint64_t current_words, int64_t now_ms);
// Stores a finished library-wide sprint and, when it grew the count, its writing session.
SprintRecord record_session(store::Library& library, const Sprint& sprint, uint64_t current_words, int64_t now_ms);
// The newest sprints first, book and library-wide together.
std::vector<SprintRecord> sprint_totals(store::Library& library, uint32_t limit);

// The stored daily goal; 1000 when absent, unreadable or 0.
uint32_t daily_goal(store::Connection& connection);
// The stored daily goal as the charts read it: 1000 when absent or unreadable, 0 kept.
uint32_t stored_daily_goal(store::Connection& connection);
// Today's words of every book against the daily goal, by the clock of time_util.
DailyProgress daily_progress(store::Connection& connection);

// The library home's card: today, the streak and 30-day totals, 14 daily bars.
WritingProgressCard streak_card(store::Library& library, int64_t now_ms);
// The statistics page over the last 90 days.
AnalyticsPage load_stats(store::Library& library, int64_t now_ms);

// "N words", "in 25m 0s", "10 wpm".
SprintRecord sprint_summary_text(uint64_t words, uint64_t seconds);

}  // namespace quenbar::stats
