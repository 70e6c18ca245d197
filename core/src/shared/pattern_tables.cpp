/*
 * Keeps the patterns in function-local statics, which the language initialises once even when
 * threads race, and hands them out by const reference. A pattern that fails to translate or
 * compile therefore throws at the first call of its function, not at program start. The patterns
 * are written in the dialect that Pattern translates, so \s, \b and (?-u:...) carry that dialect's
 * meaning.
 */
#include "shared/pattern_tables.h"

namespace quenbar::pattern_tables {

using patterns::Pattern;

const std::array<Replacement, 22>& typography() {
    // The order matters for quotes: the closing rules match after any text, so the opening rule
    // stands before each. The fractions wait for a following space, so 1/25 is left alone. In 3x4
    // only group 1, the x, is to be replaced.
    static const std::array<Replacement, 22> table{{
        {Pattern(R"(--$)"), "\u2014"},
        {Pattern(R"(\.\.\.$)"), "\u2026"},
        {Pattern(R"((?:^|[\s{\[(<'“‘"])(\")$)"), "\u201C"},
        {Pattern(R"("$)"), "\u201D"},
        {Pattern(R"((?:^|[\s{\[(<'“‘"])(')$)"), "\u2018"},
        {Pattern(R"('$)"), "\u2019"},
        {Pattern(R"(<-$)"), "\u2190"},
        {Pattern(R"(->$)"), "\u2192"},
        {Pattern(R"(\(c\)$)"), "\u00A9"},
        {Pattern(R"(\(tm\)$)"), "\u2122"},
        {Pattern(R"(\(sm\)$)"), "\u2120"},
        {Pattern(R"(\(r\)$)"), "\u00AE"},
        {Pattern(R"((?:^|\s)(1/2)\s$)"), "\u00BD"},
        {Pattern(R"(\+/-$)"), "\u00B1"},
        {Pattern(R"(!=$)"), "\u2260"},
        {Pattern(R"(<<$)"), "\u00AB"},
        {Pattern(R"(>>$)"), "\u00BB"},
        {Pattern(R"([0-9]+\s?([*x])\s?[0-9]+$)"), "\u00D7"},
        {Pattern(R"(\^2$)"), "\u00B2"},
        {Pattern(R"(\^3$)"), "\u00B3"},
        {Pattern(R"((?:^|\s)(1/4)\s$)"), "\u00BC"},
        {Pattern(R"((?:^|\s)(3/4)\s$)"), "\u00BE"},
    }};
    return table;
}

const std::array<Pattern, 7>& typing_marks() {
    // Group 1 leaves out the character before the mark. Most marks need a space or the start
    // there, so snake_case_ is no italic; code only needs something other than a backtick.
    static const std::array<Pattern, 7> table{
        Pattern(R"((?:^|\s)(\*\*([^*]+)\*\*)$)"),
        Pattern(R"((?:^|\s)(__([^_]+)__)$)"),
        Pattern(R"((?:^|\s)(\*([^*]+)\*)$)"),
        Pattern(R"((?:^|\s)(_([^_]+)_)$)"),
        Pattern(R"((?:^|\s)(~~([^~]+)~~)$)"),
        Pattern(R"((?:^|[^`])(`([^`]+)`)$)"),
        Pattern(R"((?:^|\s)(==([^=]+)==)$)"),
    };
    return table;
}

const std::array<Pattern, 7>& paste_marks() {
    // Nothing is anchored here, so bold has to be tried before italic, which would find *a* inside
    // **a**. Content cannot start with a space except in code, so 2 * 3 * 4 stays plain.
    static const std::array<Pattern, 7> table{
        Pattern(R"(\*\*([^\s*][^*\n]*?)\*\*)"),
        Pattern(R"(__([^\s_][^_\n]*?)__)"),
        Pattern(R"(\*([^\s*][^*\n]*?)\*)"),
        Pattern(R"(_([^\s_][^_\n]*?)_)"),
        Pattern(R"(~~([^\s~][^~\n]*?)~~)"),
        Pattern(R"(\x60([^\x60\n]+?)\x60)"),
        Pattern(R"(==([^\s=][^=\n]*?)==)"),
    };
    return table;
}

const Pattern& backup_file_name() {
    // Checks the shape only, not that the digits form a real date. The optional counter stands
    // before the label.
    static const Pattern pattern(
        R"(^Quenbar backup [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}(?: [0-9]+)?(?: \((manual|before restore)\))?\.sqlite$)");
    return pattern;
}

const Pattern& scene_break() {
    // Three or more marks, mixed or spaced: "* * *" and "*-*" match, "--" does not. The pair <> is
    // a separate alternative.
    static const Pattern pattern(R"(^\s*(?:[*#~•·—–-]\s*){3,}\s*$|^\s*<>\s*$)");
    return pattern;
}

namespace {

constexpr std::string_view kNumberWords =
    "(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|"
    "seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety)"
    "(?:[-\\s](?:one|two|three|four|five|six|seven|eight|nine))?";

// The head must end inside an open group, after a |, because the text appended here closes that
// group. The \b rejects "Chapter import" although it begins with Roman digits; "Chapter 12: The
// Road" leaves "The Road" in group 1.
std::string with_number_words(std::string_view head) {
    return std::string(head) + std::string(kNumberWords) + R"()\b[\s.:—–-]*(.*)$)";
}

}  // namespace

const ChapterHeadingPatterns& chapter_headings() {
    // Captures differ among the headings: the chapter and part forms put the title in group 1, the
    // prologue form puts its word in group 1 and the title in group 2, and the rest capture
    // nothing. The looser Roman patterns accept iiii, which well_formed_roman rejects; that one
    // also matches empty text.
    static const ChapterHeadingPatterns table{
        {
            Pattern(with_number_words(R"((?i)^(?:chapter|ch\.?)\s+(?:[0-9]{1,4}|[ivxlcdm]{1,7}|)")),
            Pattern(
                R"((?i)^(?:الفصل|فصل|باب|الجزء|cap[ií]tulo|chapitre|kapitel|capitolo|अध्याय|অধ্যায়|அத்தியாயம்|అధ్యాయం|פרק|глава|розділ|rozdział|bölüm|bab|chương|บทที่)\s+[\p{L}\p{N}٠-٩]+(?:[\s.:—–-]+.*)?$)"),
            Pattern(R"(^第[\p{L}\p{N}〇一二三四五六七八九十百千]+章(?:[\s.:：—–-]+.*)?$)"),
            Pattern(R"(^제[\p{L}\p{N}一二三四五六七八九十百千]+장(?:[\s.:：—–-]+.*)?$)"),
            Pattern(R"((?i)^(prologue|epilogue|interlude)\b[\s.:—–-]*(.*)$)"),
            Pattern(with_number_words(
                R"((?i)^(?:part|book|adventure|story|section|volume)\s+(?:[0-9]{1,4}|[ivxlcdm]{1,7}|)")),
        },
        Pattern(R"(\s+)"),
        Pattern(R"((?i)^([ivxlcdm]{1,7})\s*[.)]\s+(\S.*)$)"),
        Pattern(R"((?i)^m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})$)"),
        Pattern(R"(^([0-9]{1,4})\.?$)"),
        Pattern(R"((?i)^([ivxlcdm]{1,7})\.?$)"),
    };
    return table;
}

const Pattern& no_word_space_script() {
    static const Pattern pattern(R"([\p{Han}\p{Hiragana}\p{Katakana}\p{Thai}\p{Lao}\p{Khmer}\p{Myanmar}])");
    return pattern;
}

const Pattern& todo_marker() {
    // Under (?-u: the boundaries are ASCII ones and the letters are expanded, so this part is
    // translated to (?-i:\b[fF][iI][xX] [mM][eE]\b).
    static const Pattern pattern(R"((?i)\?\?|\[todo\]|(?-u:\bfix me\b))");
    return pattern;
}

const Pattern& quoted_passage() {
    // The two quotes may be of different forms, and the passage may run over line breaks.
    static const Pattern pattern(R"(["“”][^"“”]{3,}["“”])");
    return pattern;
}

}  // namespace quenbar::pattern_tables
