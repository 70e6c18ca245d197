/*
 * Checks and canonicalises language tags, builds the picker's list and guesses a manuscript
 * language from a tag or from a text's characters. One fixed table of manuscript languages feeds
 * both the picker and the guess from a tag, and its order decides which of two entries with the
 * same primary subtag is found first. Tag comparisons work on lowercased ASCII; parse_tag restores
 * the usual capitals at the end. The guess from characters uses its own ordered table of code
 * point ranges. The tables and the tag pattern are constant once built, so calls share no changing
 * state.
 */
#include "localization/languages.h"

#include "localization/localization.h"
#include "shared/patterns.h"
#include "shared/text_helpers.h"

namespace quenbar::languages {
namespace {

// Touches only A to Z, so the result does not depend on the C locale and the bytes of other UTF-8
// characters pass through.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Without a dash, find gives npos and substr returns the whole tag. The view points into the
// argument, which must outlive it.
std::string_view primary_subtag(std::string_view tag) { return tag.substr(0, tag.find('-')); }

// A group that took no part in the match gives an empty view, which parse_tag reads as "absent".
std::string_view group_text(std::string_view subject, const patterns::Match& match, std::size_t index) {
    const auto span = match.group(index);
    return span ? subject.substr(span->start, span->end - span->start) : std::string_view();
}

// The pieces of a "-"-led run such as "-1901-abcde", in order.
std::vector<std::string_view> dash_pieces(std::string_view run) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while (pos < run.size()) {
        // Here pos stands on a dash, so the piece starts one further: "-1901-abcde" gives "1901",
        // then "abcde".
        const std::size_t start = pos + 1;
        const std::size_t next = run.find('-', start);
        pieces.push_back(run.substr(start, (next == std::string_view::npos ? run.size() : next) - start));
        pos = next == std::string_view::npos ? run.size() : next;
    }
    return pieces;
}

bool has_repeat(const std::vector<std::string_view>& pieces) {
    for (std::size_t a = 0; a < pieces.size(); ++a) {
        for (std::size_t b = a + 1; b < pieces.size(); ++b) {
            if (pieces[a] == pieces[b]) return true;
        }
    }
    return false;
}

// Matches lowercase tags only. parse_tag reads the groups by number, 1 to 6 in the order written,
// so a new capturing group would shift those after it.
const patterns::Pattern& tag_pattern() {
    static const patterns::Pattern pattern(
        "^(?P<lang>[a-z]{2,3}|[a-z]{5,8})(?:-(?P<script>[a-z]{4}))?(?:-(?P<region>[a-z]{2}|[0-9]{3}))?"
        "(?P<variants>(?:-(?:[a-z0-9]{5,8}|[0-9][a-z0-9]{3}))*)"
        "(?P<extensions>(?:-[0-9a-wy-z](?:-[a-z0-9]{2,8})+)*)(?P<private>(?:-x(?:-[a-z0-9]{1,8})+)?)$");
    return pattern;
}

struct ScriptRange {
    char32_t first;
    char32_t last;
    std::string_view language;
};

// The order matters: script_language takes the first range that has any character in the text.
// Kana stands before the Han range, so Japanese that mixes kana and kanji gives "ja" and not
// "zh-Hans".
constexpr ScriptRange script_ranges[] = {
    {0x0600, 0x06FF, "ar"}, {0x0900, 0x097F, "hi"}, {0x0980, 0x09FF, "bn"},      {0x0B80, 0x0BFF, "ta"},
    {0x0C00, 0x0C7F, "te"}, {0x3040, 0x30FF, "ja"}, {0xAC00, 0xD7AF, "ko"},      {0x4E00, 0x9FFF, "zh-Hans"},
    {0x0E00, 0x0E7F, "th"}, {0x0400, 0x04FF, "ru"},
};

}  // namespace

const std::vector<ManuscriptLanguage>& manuscript_languages() {
    static const std::vector<ManuscriptLanguage> table{
        {"en", "English"},       {"es", "Español"},      {"fr", "Français"},
        {"de", "Deutsch"},       {"pt-BR", "Português (Brasil)"},
        {"it", "Italiano"},      {"hi", "हिन्दी"},         {"bn", "বাংলা"},
        {"ta", "தமிழ்"},          {"te", "తెలుగు"},         {"ar", "العربية"},
        {"he", "עברית"},         {"fa", "فارسی"},         {"ur", "اردو"},
        {"zh-Hans", "简体中文"}, {"zh-Hant", "繁體中文"}, {"ja", "日本語"},
        {"ko", "한국어"},         {"id", "Bahasa Indonesia"}, {"vi", "Tiếng Việt"},
        {"th", "ไทย"},           {"tr", "Türkçe"},        {"pl", "Polski"},
        {"nl", "Nederlands"},    {"ro", "Română"},        {"uk", "Українська"},
        {"ru", "Русский"},
    };
    return table;
}

// Lowercases first, then rebuilds the tag piece by piece: " EN-latn-us " becomes "en-Latn-US".
std::optional<std::string> parse_tag(std::string_view tag) {
    const std::string_view trimmed = text_helpers::trim_white_space(tag);
    if (trimmed.empty()) return "und";
    const std::string lower = ascii_lower(trimmed);
    if (lower.size() > 35) return std::nullopt;
    const auto match = tag_pattern().find(lower);
    if (!match) return std::nullopt;
    const std::string_view variants = group_text(lower, *match, 4);
    const std::string_view extensions = group_text(lower, *match, 5);
    // A variant may appear only once, so "sl-rozaj-rozaj" is refused.
    if (has_repeat(dash_pieces(variants))) return std::nullopt;
    std::vector<std::string_view> singletons;
    for (std::string_view piece : dash_pieces(extensions)) {
        // The pattern gives extension subtags at least two characters, so a one-character piece
        // must be a singleton. "en-a-bb-a-cc" repeats "a" and is refused.
        if (piece.size() == 1) singletons.push_back(piece);
    }
    if (has_repeat(singletons)) return std::nullopt;

    std::string canonical(group_text(lower, *match, 1));
    if (const std::string_view script = group_text(lower, *match, 2); !script.empty()) {
        canonical += '-';
        canonical += ascii_upper(script.substr(0, 1));
        canonical += script.substr(1);
    }
    if (const std::string_view region = group_text(lower, *match, 3); !region.empty()) {
        canonical += '-';
        canonical += ascii_upper(region);
    }
    // These last three runs still carry their leading dashes, so they are appended without a
    // separator.
    canonical += variants;
    canonical += extensions;
    canonical += group_text(lower, *match, 6);
    return canonical;
}

std::vector<LanguageChoice> language_picker_choices(LanguagePicker picker, std::string_view current) {
    std::vector<LanguageChoice> choices;
    choices.push_back(
        {"und", localization::text(picker == LanguagePicker::newBook ? "I'll decide later" : "Detect / decide later")});
    // An empty or "und" current value is already covered by the first choice.
    bool listed = current.empty() || current == "und";
    for (const ManuscriptLanguage& language : manuscript_languages()) {
        choices.push_back({std::string(language.code), std::string(language.native_name)});
        listed = listed || language.code == current;
    }
    // A current tag outside the table is added under its own spelling, so the picker can still
    // show it as chosen.
    if (!listed) choices.push_back({std::string(current), std::string(current)});
    return choices;
}

// Tries the Traditional Chinese tags, then a whole code, then the primary subtag alone: "pt-PT"
// has no entry of its own and gives "pt-BR".
std::string default_manuscript_language(std::string_view tag) {
    const std::string lower = ascii_lower(tag);
    // Must come before the primary subtag search, where "zh-tw" would meet "zh-Hans" first.
    if (lower == "zh-hant" || lower == "zh-tw" || lower == "zh-hk") return "zh-Hant";
    // The codes in the table are all shorter than this, so the limit only skips comparisons that
    // could not succeed.
    if (tag.size() < 16) {
        for (const ManuscriptLanguage& language : manuscript_languages()) {
            if (ascii_lower(language.code) == lower) return std::string(language.code);
        }
    }
    const std::string_view primary = primary_subtag(lower);
    for (const ManuscriptLanguage& language : manuscript_languages()) {
        if (ascii_lower(primary_subtag(language.code)) == primary) return std::string(language.code);
    }
    return "und";
}

std::optional<std::string> script_language(std::string_view text) {
    // Ranges are the outer loop, so table order decides and not which script comes first in the
    // text; a single character is enough.
    for (const ScriptRange& range : script_ranges) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            const char32_t c = text_helpers::next_char(text, pos);
            if (c >= range.first && c <= range.last) return std::string(range.language);
        }
    }
    return std::nullopt;
}

bool is_right_to_left(std::string_view tag) {
    const std::string primary = ascii_lower(primary_subtag(tag));
    for (std::string_view rtl : {"ar", "dv", "fa", "he", "ku", "ps", "sd", "ur", "yi"})
        if (primary == rtl) return true;
    return false;
}

}  // namespace quenbar::languages
