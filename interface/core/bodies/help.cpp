#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// A screen's tour is offered once its anchors are ready, when it has steps and was not seen.
bool fn_help_tour_progress(bool ready, bool has_steps, bool seen) { return ready && has_steps && !seen; }

}  // namespace quenbar::entries
