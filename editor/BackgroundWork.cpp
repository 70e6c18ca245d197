/*
 * Keeps the one process-wide Schedule, built on first use, which setSchedule replaces and
 * schedule() returns by reference.
 */
#include "BackgroundWork.h"

namespace quenbar::background {

namespace {

Schedule& current() {
    static Schedule value;
    return value;
}

}  // namespace

void setSchedule(Schedule schedule) { current() = std::move(schedule); }

const Schedule& schedule() { return current(); }

}  // namespace quenbar::background
