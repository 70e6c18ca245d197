#pragma once
// The object behind a probe handle: it counts the operations that ran.

#include <atomic>
#include <cstdint>
#include <memory>

namespace quenbar::probe::objects {

struct Probe {
    std::atomic<uint64_t> calls{0};
};

// Operations of the top-level probe functions that ran.
inline std::atomic<uint64_t> function_calls{0};

}  // namespace quenbar::probe::objects
