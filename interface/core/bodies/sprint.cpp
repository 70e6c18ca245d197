#include <algorithm>
#include <limits>

#include "quenbar/entry_bodies.h"

namespace quenbar::entries {
namespace {

int64_t add_sat(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

int64_t sub_sat(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// Ends an open pause at `now`; a clock that went back adds nothing.
void end_pause(Sprint& sprint, int64_t now_ms) {
    if (sprint.pausedAtMs)
        sprint.pausedTotalMs = add_sat(sprint.pausedTotalMs, std::max<int64_t>(0, sub_sat(now_ms, *sprint.pausedAtMs)));
    sprint.pausedAtMs.reset();
}

}  // namespace

Sprint fn_sprint_new(SprintSetup setup, std::optional<std::string> project_id, uint64_t start_words, int64_t now_ms) {
    return Sprint{.setup = setup, .projectId = std::move(project_id), .startWords = start_words,
                  .startedAtMs = now_ms, .pausedTotalMs = 0, .pausedAtMs = std::nullopt, .stoppedAtMs = std::nullopt};
}

// A sprint whose time is used up is not paused: it is over.
Sprint fn_sprint_pause(Sprint sprint, int64_t now_ms) {
    if (sprint.pausedAtMs || sprint.stoppedAtMs) return sprint;
    const int64_t running_ms = std::max<int64_t>(0, sub_sat(sub_sat(now_ms, sprint.startedAtMs), sprint.pausedTotalMs));
    if (running_ms / 1000 < sprint.setup.durationS) sprint.pausedAtMs = now_ms;
    return sprint;
}

Sprint fn_sprint_resume(Sprint sprint, int64_t now_ms) {
    if (!sprint.stoppedAtMs) end_pause(sprint, now_ms);
    return sprint;
}

// Stopped late, a sprint ends at its planned end; stopped before its start, at the start.
Sprint fn_sprint_stop(Sprint sprint, int64_t now_ms) {
    if (sprint.stoppedAtMs) return sprint;
    end_pause(sprint, now_ms);
    const int64_t planned_end =
        add_sat(add_sat(sprint.startedAtMs, sprint.pausedTotalMs), static_cast<int64_t>(sprint.setup.durationS) * 1000);
    sprint.stoppedAtMs = std::max(sprint.startedAtMs, std::min(now_ms, planned_end));
    return sprint;
}

}  // namespace quenbar::entries
