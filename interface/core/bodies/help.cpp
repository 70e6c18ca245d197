#include "quenbar/entry_bodies.h"

#include "help/help.h"

namespace quenbar::entries {

std::string fn_about_info() { return help::core_version; }

// A screen's tour is offered once its anchors are ready, when it has steps and was not seen.
bool fn_help_tour_progress(bool ready, bool has_steps, bool seen) { return ready && has_steps && !seen; }

// The getting-around tour follows the feature guide, never over it.
bool fn_help_tour_flags(bool feature_guide_seen, bool getting_around_seen, bool feature_guide_open) {
    return feature_guide_seen && !getting_around_seen && !feature_guide_open;
}

std::string fn_help_go_to_label(std::string title) {
    return localization::format("Go to {title}", {{"title", title}});
}

}  // namespace quenbar::entries
