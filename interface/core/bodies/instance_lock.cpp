#include "quenbar/entry_bodies.h"

namespace quenbar::entries {
namespace {

// The waiting form is for a restarted app whose previous process may still be exiting.
constexpr int relaunch_wait_seconds = 10;

}  // namespace

std::shared_ptr<objects::InstanceLock> InstanceLock_acquire(std::string path) {
    return release::acquire_instance_lock(path, 0);
}

std::shared_ptr<objects::InstanceLock> InstanceLock_acquire_waiting(std::string path) {
    return release::acquire_instance_lock(path, relaunch_wait_seconds);
}

}  // namespace quenbar::entries
