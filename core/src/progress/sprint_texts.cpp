/*
 * Builds the choices offered before a sprint and the texts shown while one runs, pauses or ends.
 * Nothing is stored or counted down here: each call works out the phase and the remaining time
 * afresh from the sprint's timestamps and the time passed in. sprint_goal_text takes its phase,
 * running clock and word count from sprint_progress_text, so the two views agree on them.
 */
#include "progress/sprint_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "localization/localization.h"

namespace quenbar::stats {
namespace {

constexpr uint32_t lengths_min[] = {5, 15, 25, 45, 60};
constexpr SprintSetup default_setup{.durationS = 1500, .wordGoal = 500};

// Holds at the int64 limit where plain subtraction would overflow, which is undefined for signed
// numbers. Overflow with a negative b can only go upward, so the sign of b picks the limit.
int64_t sub_sat(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// Plain digits without grouping, in the interface language's digits.
std::string plain_digits(uint64_t n) { return localization::localize_number_text(std::to_string(n)); }

// Minutes never roll over into hours: 90 minutes read 90:00.
std::string clock_text(uint32_t seconds) {
    // Large enough for any input: the longest uint32 count of seconds gives eight digits of
    // minutes.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u", seconds / 60);
    std::string clock = localization::localize_number_text(buffer) + ":";
    std::snprintf(buffer, sizeof buffer, "%02u", seconds % 60);
    return clock + localization::localize_number_text(buffer);
}

// Each label shows minutes but its value is in seconds: 25 becomes "25 min" or "25m" with 1500.
// The default setup is the third length, and its goal of 500 is in both goal lists.
SprintPresets presets(const char* length_suffix, std::initializer_list<uint32_t> goals, const char* goal_suffix) {
    SprintPresets out{.durations = {}, .goals = {}, .defaultSetup = default_setup};
    for (const uint32_t minutes : lengths_min)
        out.durations.push_back({plain_digits(minutes) + length_suffix, minutes * 60});
    for (const uint32_t goal : goals) out.goals.push_back({plain_digits(goal) + goal_suffix, goal});
    return out;
}

}  // namespace

SprintPresets sprint_length_options() { return presets(" min", {250, 500, 750, 1000, 1500}, ""); }

SprintPresets session_chip_text() { return presets("m", {250, 500, 1000}, "w"); }

SprintView sprint_progress_text(const std::optional<Sprint>& sprint, uint64_t words, int64_t now_ms) {
    if (!sprint)
        return SprintView{.phase = SprintPhase::idle, .remainingS = 0, .clock = clock_text(0), .wordsWritten = 0,
                          .chipLabel = localization::text("Sprint"), .progress = 0, .goalReached = false, .goalLabel = {},
                          .doneLabel = {}};
    // The clock freezes at the stop, else at the start of an open pause, else it follows now_ms.
    // An open pause therefore needs no entry in pausedTotalMs. Started at 0 with 60000 ms paused
    // and read at 660000, the sprint has 600 s elapsed.
    const int64_t reference = sprint->stoppedAtMs ? *sprint->stoppedAtMs : sprint->pausedAtMs.value_or(now_ms);
    const int64_t elapsed_ms = std::max<int64_t>(0, sub_sat(sub_sat(reference, sprint->startedAtMs), sprint->pausedTotalMs));
    const uint64_t elapsed = static_cast<uint64_t>(elapsed_ms / 1000);
    const uint32_t duration = sprint->setup.durationS;
    // Deleting text can take the count below its start; the unsigned difference would then wrap to
    // a huge number.
    const uint64_t written = words > sprint->startWords ? words - sprint->startWords : 0;
    SprintView view;
    view.remainingS = elapsed >= duration ? 0 : static_cast<uint32_t>(duration - elapsed);
    view.clock = clock_text(view.remainingS);
    // Done is tested first, so a sprint stopped during a pause reads as done, not paused.
    view.phase = sprint->stoppedAtMs || elapsed >= duration ? SprintPhase::done
                 : sprint->pausedAtMs                        ? SprintPhase::paused
                                                             : SprintPhase::running;
    const std::string chip = written > 0 ? " +" + plain_digits(written) + "w" : "";
    switch (view.phase) {
        case SprintPhase::running: view.chipLabel = view.clock + chip; break;
        case SprintPhase::paused: view.chipLabel = view.clock + " \u23F8"; break;
        default: view.chipLabel = localization::text("Done!") + chip; break;
    }
    const uint32_t goal = sprint->setup.wordGoal;
    view.goalLabel = "+" + plain_digits(written) + "w / " + plain_digits(goal) + " goal";
    // Time past the planned end is not counted, and half minutes round up: 90 s reads as 2 min, 89
    // s as 1.
    const auto minutes = static_cast<uint64_t>(std::round(static_cast<double>(std::min<uint64_t>(elapsed, duration)) / 60.0));
    view.doneLabel = "+" + plain_digits(written) + " words in " + plain_digits(minutes) + " min";
    // The divisor of at least 1 keeps a goal of 0 from dividing by zero.
    view.progress = std::min(1.0, static_cast<double>(written) / std::max<uint32_t>(goal, 1));
    view.goalReached = written >= goal;
    view.wordsWritten = written;
    return view;
}

LibrarySprintView sprint_goal_text(const std::optional<Sprint>& sprint, SprintSetup setup, uint64_t words,
                                   int64_t now_ms) {
    // A sprint keeps the setup it was started with; the passed one counts only when there is none.
    if (sprint) setup = sprint->setup;
    const SprintView view = sprint_progress_text(sprint, words, now_ms);
    LibrarySprintView out;
    out.phase = view.phase;
    out.wordsWritten = view.wordsWritten;
    out.goalReached = view.goalReached;
    if (view.phase != SprintPhase::idle) {
        out.clock = view.clock;
        // Here progress is the share of time used, not of words as in SprintView: 900 s left of
        // 1500 gives 0.4. The share of words goes to goalFraction.
        out.progress = setup.durationS == 0
                           ? 0.0
                           : std::min(1.0, static_cast<double>(setup.durationS - view.remainingS) / setup.durationS);
    } else {
        // With no sprint, the clock shows the full chosen length instead of the 00:00 of the idle
        // view.
        out.clock = clock_text(setup.durationS);
        out.progress = 0;
    }
    out.wordsLine = localization::word_count_text(view.wordsWritten);
    out.goalLine = "Goal: " + std::to_string(setup.wordGoal);
    out.goalFraction =
        setup.wordGoal == 0 ? 0.0 : std::min(1.0, static_cast<double>(view.wordsWritten) / setup.wordGoal);
    return out;
}

}  // namespace quenbar::stats
