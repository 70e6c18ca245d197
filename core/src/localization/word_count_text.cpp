/*
 * Builds the word count label; only exactly 1 is singular, 0 is not.
 */
#include "localization/localization.h"

namespace quenbar::localization {

std::string word_count_text(uint64_t count) {
    return format(count == 1 ? "{count} word" : "{count} words", {{"count", format_count(count)}});
}

}  // namespace quenbar::localization
