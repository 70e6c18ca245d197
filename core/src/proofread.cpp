/*
 * Finds passive-voice phrases by running one large regular expression over a text.
 * compile_check_pattern first rewrites the shorthand escapes in the pattern's source, then
 * compiles the result. passive_voice_spans does this once for its own pattern and collects the
 * byte spans that for_each_whole reports.
 */
#include "proofread.h"

#include <string>

namespace quenbar::proofread {

namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, not inside it. The replacements for "\b" and
    // "\s" contain the very escape they replace, so searching from pos again would never end.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// The passive_voice check of the prose checks: a form of "be" (or a perfect or modal
// form), up to two modifiers, then a past participle that is not an adjective.
constexpr std::string_view passive_voice_pattern =
    "\\b(?:(?:am|is|are|was|were)(?:\\s+(?:not|never|rarely|seldom|hardly|scarcely|already|always|often|j"
    "ust|still|now|then|also|only|\\w+ly)){0,2}(?:\\s+being)?|(?:has|have|had)(?:\\s+(?:not|never|rarely|"
    "seldom|hardly|scarcely|already|always|often|just|still|now|then|also|only|\\w+ly)){0,2}\\s+been|(?:w"
    "ill|would|can|could|shall|should|may|might|must)(?:\\s+(?:not|never|rarely|seldom|hardly|scarcely|al"
    "ready|always|often|just|still|now|then|also|only|\\w+ly)){0,2}\\s+(?:have\\s+been|be)|(?:be|been|bei"
    "ng))(?:\\s+(?:not|never|rarely|seldom|hardly|scarcely|already|always|often|just|still|now|then|also|"
    "only|\\w+ly)){0,2}\\s+(?!(?:annoyed|based|bored|concerned|confused|determined|disappointed|dressed|e"
    "mbarrassed|excited|finished|frustrated|gone|interested|involved|located|married|pleased|prepared|rel"
    "axed|satisfied|scared|situated|supposed|tired|used|worried)\\b)(?:beaten|become|begun|bent|bitten|bl"
    "ed|blown|born|borne|bought|bound|broken|brought|built|burnt|caught|chosen|come|cost|cut|dealt|done|d"
    "rawn|driven|drunk|eaten|fallen|fed|felt|fought|found|flown|forbidden|forgiven|forgotten|frozen|given"
    "|gone|ground|grown|heard|held|hidden|hit|hung|hurt|kept|known|laid|lain|led|left|lent|let|lost|made|"
    "meant|met|paid|put|read|ridden|risen|run|rung|said|seen|sent|set|sewn|shaken|shed|shone|shot|shown|s"
    "hut|slept|slid|sold|sown|spent|spilt|split|spoken|spread|sprung|stolen|stood|struck|stuck|stung|sung"
    "|sunk|sat|swept|swum|swung|sworn|taken|taught|thrown|told|torn|thought|understood|upset|woken|won|wo"
    "rn|wound|written|\\w+ed)\\b";

}  // namespace

patterns::Pattern compile_check_pattern(std::string_view pattern) {
    // This is plain text substitution with no parsing of the pattern. The order of the three steps
    // is harmless because no replacement contains an escape that a later step looks for.
    std::string rewritten = replace_all(std::string(pattern), "\\b", "(?-u:\\b)");
    rewritten = replace_all(std::move(rewritten), "\\w", "[A-Za-z0-9_]");
    rewritten = replace_all(std::move(rewritten), "\\s", "[\\s\\u{FEFF}]");
    // The flag stands at the very front so that it covers each alternative of the pattern.
    return patterns::Pattern("(?i)" + rewritten);
}

std::vector<patterns::Span> passive_voice_spans(std::string_view text) {
    // Compiled on the first call and kept for later ones; C++ guarantees that a local static is
    // initialised once even when threads race to it.
    static const patterns::Pattern pattern = compile_check_pattern(passive_voice_pattern);
    std::vector<patterns::Span> spans;
    patterns::for_each_whole(pattern, text, [&](const patterns::Span& span) { spans.push_back(span); });
    return spans;
}

}  // namespace quenbar::proofread
