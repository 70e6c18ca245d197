#include "quenbar/entry_bodies.h"

namespace quenbar::entries {

// A typed confirmation must repeat the text exactly: no trimming, no case folding,
// no normalisation.
bool fn_classify_text_value(std::string first, std::string second) { return first == second; }

}  // namespace quenbar::entries
