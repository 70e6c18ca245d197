#pragma once
// Local dates follow TZ: a scope sets the zone and restores the one it found; a
// clock scope fixes the core's clock.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "shared/time_util.h"

namespace quenbar::testing {

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    std::optional<std::string> old_;
};

struct ClockScope {
    explicit ClockScope(int64_t ms) { time_util::set_test_clock(ms); }
    ~ClockScope() { time_util::set_test_clock(std::nullopt); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
};

}  // namespace quenbar::testing
