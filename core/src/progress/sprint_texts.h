#pragma once
// Sprint choices and the texts of a running sprint; pure, the caller passes the clock.

#include <cstdint>
#include <optional>

#include <quenbar/records.h>

namespace quenbar::stats {

SprintPresets sprint_length_options();
// The same choices with compact labels, for the draft's chips.
SprintPresets session_chip_text();
SprintView sprint_progress_text(const std::optional<Sprint>& sprint, uint64_t words, int64_t now_ms);
LibrarySprintView sprint_goal_text(const std::optional<Sprint>& sprint, SprintSetup setup, uint64_t words,
                                   int64_t now_ms);

}  // namespace quenbar::stats
