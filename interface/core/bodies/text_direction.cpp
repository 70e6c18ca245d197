/*
 * Maps a language tag to its writing direction, left-to-right unless reported right-to-left.
 */
#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

TextDirection fn_text_direction(std::string tag) {
    return languages::is_right_to_left(tag) ? TextDirection::rtl : TextDirection::ltr;
}

}  // namespace quenbar::entries
