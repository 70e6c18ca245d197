#include "stats.h"

#include <algorithm>
#include <limits>

#include "store/ids.h"
#include "time_util.h"

namespace quenbar::stats {

void record_saved_words(store::Connection& connection, const std::string& book_id, uint64_t words, int64_t now_ms) {
    if (words == 0) return;
    const auto last = *store::read_one(connection, "SELECT MAX(created_at) FROM writing_session", {},
                                       [](const store::Row& row) { return row.optional_integer(0); });
    int64_t duration = 0;
    if (last) {
        int64_t elapsed;
        if (__builtin_sub_overflow(now_ms, *last, &elapsed)) elapsed = now_ms < *last ? 0 : 300000;
        duration = std::clamp<int64_t>(elapsed / 1000, 0, 300);
    }
    store::execute(connection,
                   "INSERT INTO writing_session (id, project_id, words, duration, date, created_at) VALUES (?1, ?2, "
                   "?3, ?4, ?5, ?6)",
                   {store::new_id(), book_id,
                    static_cast<int64_t>(std::min<uint64_t>(words, std::numeric_limits<int64_t>::max())), duration,
                    time_util::local_date(now_ms), now_ms});
}

}  // namespace quenbar::stats
