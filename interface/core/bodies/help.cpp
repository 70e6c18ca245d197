#include "quenbar/entry_bodies.h"

#include "help.h"

namespace quenbar::entries {

std::string fn_about_info() { return help::core_version; }

// A screen's tour is offered once its anchors are ready, when it has steps and was not seen.
bool fn_help_tour_progress(bool ready, bool has_steps, bool seen) { return ready && has_steps && !seen; }

}  // namespace quenbar::entries
