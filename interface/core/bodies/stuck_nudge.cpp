#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// Offered only to a writer who has written since the last offer and can see the
// window, with the offers on and the snooze over (due at its very last millisecond).
bool fn_stuck_nudge_due(int64_t now_ms, StuckNudgeSettings settings, bool wrote_since_last, bool window_visible) {
    return window_visible && wrote_since_last && !settings.off && now_ms >= settings.snoozedUntilMs;
}

// Ten quiet minutes before a writer counts as stalled.
uint64_t fn_stuck_nudge_quiet_ms() { return 600'000; }

}  // namespace quenbar::entries
