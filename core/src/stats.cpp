/*
 * Turns the words of a save into a session row whose duration is the time since the newest
 * session.
 */
#include "stats.h"

#include <algorithm>
#include <limits>

#include "store/sessions.h"
#include "time_util.h"

namespace quenbar::stats {

void record_saved_words(store::Connection& connection, const std::string& book_id, uint64_t words, int64_t now_ms) {
    if (words == 0) return;
    const auto last = store::newest_session_time(connection);
    int64_t duration = 0;
    if (last) {
        int64_t elapsed;
        // The duration stays within 0 to 300 seconds: a gap of 90500 ms counts as 90. When the
        // subtraction overflows, the order of the two times picks 0 or the 300000 ms that reach
        // the cap.
        if (__builtin_sub_overflow(now_ms, *last, &elapsed)) elapsed = now_ms < *last ? 0 : 300000;
        duration = std::clamp<int64_t>(elapsed / 1000, 0, 300);
    }
    store::insert_session(connection,
                          {.book_id = book_id,
                           .words = static_cast<int64_t>(std::min<uint64_t>(words, std::numeric_limits<int64_t>::max())),
                           .duration = duration,
                           .date = time_util::local_date(now_ms),
                           .created_at = now_ms});
}

}  // namespace quenbar::stats
