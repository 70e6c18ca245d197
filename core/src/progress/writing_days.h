#pragma once
// The writing log summed per local day, per hour of day and per book over a window
// of days ending today: the one read behind the progress card, the statistics page
// and each book's dashboard.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "store/connection.h"

namespace quenbar::stats {

struct DayTotal {
    uint64_t words = 0;
    uint64_t seconds = 0;
    uint64_t sessions = 0;
};

struct WritingDays {
    // Index 0 is the window's first day, the last index today.
    std::vector<DayTotal> days;
    // By the local hour each session was recorded.
    std::array<DayTotal, 24> hours{};
    // Book-less sessions (library sprints) sort first.
    std::map<std::optional<std::string>, DayTotal> books;
    std::chrono::year_month_day start{};
    // The stored goal as it stands: 0 stays 0.
    uint32_t goal = 1000;
};

// Under the caller's lock; Refused "Invalid date" when `now` has no local date.
WritingDays collect_writing_days(store::Connection& connection, int64_t now_ms, uint32_t days);

// The run of days with words that ends today, or yesterday while today has none yet.
uint64_t current_streak(const std::vector<DayTotal>& days);
uint64_t longest_streak(const std::vector<DayTotal>& days);

// Bars of the last `count` days, oldest first; none when the window is shorter.
std::vector<DayBar> day_bars(const WritingDays& days, std::size_t count, uint64_t scale);

// "{}m" below an hour, else "{}h {}m", truncated.
std::string duration_text(uint64_t seconds);
// "Mon" … "Sun".
std::string weekday_label(std::chrono::year_month_day date);

}  // namespace quenbar::stats
