#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// Identifiers compare byte for byte: no normalisation, no case folding.
bool fn_texts_equal(std::string first, std::string second) { return first == second; }

std::string fn_count_words_label(uint64_t count) {
    const std::string number = localization::format_count(count);
    return localization::format(count == 1 ? "{count} word" : "{count} words", {{"count", number}});
}

}  // namespace quenbar::entries
