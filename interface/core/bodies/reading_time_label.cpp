#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// English by design, like the other status line texts, but in the interface's digits
// like the word count beside it: at 250 words a minute, any started minute counts.
std::string fn_reading_time_label(uint64_t word_count) {
    const uint64_t minutes = word_count / 250 + (word_count % 250 != 0 ? 1 : 0);
    return "~" + localization::localize_number_text(std::to_string(minutes)) + " min read";
}

}  // namespace quenbar::entries
