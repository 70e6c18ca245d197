#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// A little above the middle, so more of what comes next stays in view than of what went before.
double fn_typewriter_caret_ratio() {
    return 0.4;
}

}  // namespace quenbar::entries
