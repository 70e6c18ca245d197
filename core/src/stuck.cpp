/*
 * Builds the six starter prompts anew on every call, so their labels and hints go through the
 * localization lookup each time. The first and last text of an entry bypass it. The last one is
 * left open-ended, with a trailing space or, for dialogue, a lone quotation mark.
 */
#include "stuck.h"

#include "localization.h"

namespace quenbar::stuck {

std::vector<StarterPrompt> starter_prompts() {
    return {
        {"sensory", localization::text("Senses"), localization::text("Just describe the smell — or sound, or texture."), "The air smelled of "},
        {"body", localization::text("Body"), localization::text("What does their body do? Hands, shoulders, breath."), "Her hands "},
        {"action", localization::text("Action"), localization::text("Make the character do something physical."), "He stood up and "},
        {"memory", localization::text("Memory"), localization::text("What does this remind them of from before?"), "It reminded her of "},
        {"dialogue", localization::text("Dialogue"), localization::text("Have someone say what they shouldn't."), "\""},
        {"threat", localization::text("Threat"), localization::text("Something just went wrong. What?"), "Something felt wrong. "},
    };
}

}  // namespace quenbar::stuck
