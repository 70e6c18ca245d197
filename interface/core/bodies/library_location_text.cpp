#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// The path goes in as given, so the writer sees the folder exactly as it is named.
std::string fn_library_location_text(std::string path) {
    return localization::format("Your books live in {path}.", {{"path", path}});
}

}  // namespace quenbar::entries
