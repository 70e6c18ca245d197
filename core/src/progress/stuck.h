#pragma once
// Starters offered to a writer who stalls in a chapter.

#include <vector>

#include <quenbar/records.h>

namespace quenbar::stuck {

std::vector<StarterPrompt> starter_prompts();

}  // namespace quenbar::stuck
