#pragma once
// Interface texts in the writer's language. Every interface text is keyed by its
// English wording; a language without a dictionary entry shows the English text.

#include <string>

namespace quenbar::localization {

std::string translate(const std::string& english);

}  // namespace quenbar::localization
