#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// The pause, in milliseconds, after the last change before text typed into a plan
// field is stored (and the editor proofreads again).
uint64_t fn_fixed_limit() {
    return 800;
}

}  // namespace quenbar::entries
