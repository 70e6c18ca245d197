#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// English by design, like the intake's Word note: the name goes in as given.
std::string fn_manuscript_file_confirmation(std::string name) {
    return "I checked that this is the original file for " + name + ".";
}

}  // namespace quenbar::entries
