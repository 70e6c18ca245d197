#include "localization.h"

namespace quenbar::localization {

// No dictionaries are embedded yet, so every language shows the English text.
std::string translate(const std::string& english) { return english; }

}  // namespace quenbar::localization
