#pragma once
// The number of descriptors this process has open, to show that a call closes
// everything it opened, whichever way it ends.

#include <cstddef>
#include <filesystem>

namespace quenbar::testing {

inline std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace quenbar::testing
