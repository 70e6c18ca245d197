#pragma once
// Client manuscripts under editorial review: intake, settings and retention.

#include <cstdint>

namespace quenbar::store {
class Library;
}

namespace quenbar::editorial::manuscript {

// Deletes every editorial project whose retention date is today or earlier, each
// in its own transaction; returns how many were deleted.
uint32_t purge_expired_projects(store::Library& library);

}  // namespace quenbar::editorial::manuscript
