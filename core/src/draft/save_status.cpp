/*
 * Words the save line from the status, the time of the last save and the current time, in whole
 * seconds below a minute and whole minutes from there on.
 */
#include "draft/save_status.h"

#include <limits>

namespace quenbar::stats {

namespace {

// now - last, held at the 64-bit limits instead of wrapping.
int64_t saturating_age(int64_t now_ms, int64_t last_ms) {
    int64_t age;
    if (!__builtin_sub_overflow(now_ms, last_ms, &age)) return age;
    return now_ms < last_ms ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

}  // namespace

std::string save_status_text(SaveStatus status, std::optional<int64_t> last_saved_ms, int64_t now_ms) {
    switch (status) {
        case SaveStatus::saving: return "Saving\u2026";
        case SaveStatus::failed: return "Not saved";
        case SaveStatus::saved: break;
    }
    if (!last_saved_ms) return "Saved";
    const int64_t age = saturating_age(now_ms, *last_saved_ms);
    // A save time later than now gives a negative age and lands here too. 9,999 ms is "just now",
    // 10,000 gives "10s ago", 59,999 "59s ago" and 60,000 "1m ago".
    if (age <= 9999) return "Saved just now";
    if (age <= 59999) return "Saved " + std::to_string(age / 1000) + "s ago";
    return "Saved " + std::to_string(age / 60000) + "m ago";
}

}  // namespace quenbar::stats
