/*
 * Supplies a fixed list of six prompts, built anew on each call, so a caller may change its copy
 * freely. The last string of most ends in a space for text to follow; the dialogue one is a lone
 * quotation mark.
 */
#include "progress/stuck.h"

namespace quenbar::stuck {

std::vector<StarterPrompt> starter_prompts() {
    return {
        {"sensory", "Senses", "Just describe the smell — or sound, or texture.", "The air smelled of "},
        {"body", "Body", "What does their body do? Hands, shoulders, breath.", "Her hands "},
        {"action", "Action", "Make the character do something physical.", "He stood up and "},
        {"memory", "Memory", "What does this remind them of from before?", "It reminded her of "},
        {"dialogue", "Dialogue", "Have someone say what they shouldn't.", "\""},
        {"threat", "Threat", "Something just went wrong. What?", "Something felt wrong. "},
    };
}

}  // namespace quenbar::stuck
