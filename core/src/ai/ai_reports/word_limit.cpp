/*
 * Counts a word at its first character: with a limit of 2, "a b c" first gives false at "c".
 */
#include "ai/ai_reports/word_limit.h"

#include "shared/text_helpers.h"

namespace quenbar::ai_reports::input {

bool word_limit_step(WordLimitWalk& walk, char32_t c) {
    const bool space = text_helpers::is_white_space(c);
    if (!space && walk.after_space) ++walk.words;
    walk.after_space = space;
    return walk.words <= walk.word_limit;
}

}  // namespace quenbar::ai_reports::input
