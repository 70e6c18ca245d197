#pragma once
// Proposing another manuscript language for a book when its recent writing or,
// until the writer confirms a language, the system's language suggests one; and
// applying or turning down the proposal. Each runs under the library lock.

#include <quenbar/records.h>

#include <optional>
#include <string>
#include <vector>

#include "store/library.h"

namespace quenbar::localization {

std::optional<LanguageSuggestion> language_suggestion(store::Library& library, const std::string& book_id,
                                                      const std::string& recent_text,
                                                      const std::vector<std::string>& preferred_languages);
LanguageApplied apply_manuscript_language(store::Library& library, const std::string& book_id,
                                          const std::string& language);
void dismiss_language_nudge(store::Library& library, const std::string& book_id, const std::string& language);

}  // namespace quenbar::localization
