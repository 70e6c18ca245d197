/*
 * Decides the language of a report, words the request for it and tests whether a Spanish reply
 * obeyed. output_language yields the tag, which then goes to spanish_instructions before sending
 * and to check_spanish on the reply. The check gathers the model's own prose, removes quotations
 * and asks the detector about the rest. A caller keeps one retry flag for the run, which allows a
 * single repeat.
 */
#include "ai/ai_reports/language.h"

#include "ai/ai_reports/input.h"
#include "store/core_error.h"
#include "localization/localization.h"
#include "shared/text_helpers.h"

namespace quenbar::ai_reports::language {
namespace {

// Asks in Spanish for Spanish prose, while quotations, names, identifiers, chapter references and
// the schema's fixed keys and values stay as they are. It ends in a blank line because it goes in
// front of the system text.
constexpr const char* spanish_preface =
    "El informe para el autor va en español (Spanish). Escribe en español las notas, los títulos redactados, las "
    "descripciones, las valoraciones y las sugerencias. Conserva literalmente las citas del manuscrito, los nombres, "
    "los identificadores, las referencias de capítulo y las claves y los valores fijos del esquema JSON.\n\n";
constexpr const char* spanish_suffix = "\n\nRedacta las explicaciones del informe en español. Conserva las citas exactas.";
constexpr const char* undetermined_suffix =
    "\nWrite explanations in the main language of the manuscript. Preserve exact source quotations, names, "
    "identifiers, and JSON keys.";

// Only these fields are judged for language, since others, such as quotations or names, may
// rightly be in another one. A new prose field must be added here or its language goes unchecked.
bool is_explanation_key(std::string_view key) {
    return key == "note" || key == "detail" || key == "suggestion" || key == "assessment" || key == "description" ||
           key == "suggestions" || key == "overallAssessment";
}

void collect(const safe_json::Value& value, std::string_view key, std::vector<std::string>& out) {
    if (value.is_object()) {
        for (const auto& [name, item] : value.items()) collect(item, name, out);
    } else if (value.is_array()) {
        // The array's key is passed on to its items, so each string in "suggestions" is collected.
        // Inside an object, the member's own name takes over.
        for (const auto& item : value) collect(item, key, out);
    } else if (value.is_string() && is_explanation_key(key)) {
        out.push_back(value.get<std::string>());
    }
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Quotations of the manuscript must not count against the reply: each becomes one space.
std::string without_quotations(std::string_view text) {
    struct Pair {
        std::string_view open, close;
        bool single_line;
    };
    // The straight mark opens and closes alike, so a stray one could pair with a mark much further
    // on. It is therefore limited to one line, while the curly and angled pairs may span several.
    static constexpr Pair pairs[] = {{"\"", "\"", true}, {"“", "”", false}, {"«", "»", false}};
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        bool replaced = false;
        for (const Pair& pair : pairs) {
            if (text.substr(pos, pair.open.size()) != pair.open) continue;
            const std::size_t close = text.find(pair.close, pos + pair.open.size());
            // With no closing mark, the opening one is copied as ordinary text by the code below.
            if (close == std::string_view::npos) break;
            const std::string_view inside = text.substr(pos + pair.open.size(), close - pos - pair.open.size());
            if (pair.single_line && inside.find_first_of("\r\n") != std::string_view::npos) break;
            out += ' ';
            pos = close + pair.close.size();
            replaced = true;
            break;
        }
        if (replaced) continue;
        std::size_t next = pos;
        // Copies a whole character at a time, so multi-byte letters stay intact.
        text_helpers::next_char(text, next);
        out.append(text.substr(pos, next - pos));
        pos = next;
    }
    return out;
}

}  // namespace

// Blank excerpts are removed before sampling. The sample takes up to three of the rest, spread
// from first to last, with at most 600 characters of each.
std::string output_language(const std::string& tag, const std::vector<ReportChapterExcerpt>& excerpts,
                            const Detector& detector) {
    if (!tag.empty() && !equals_ascii_nocase(tag, "und")) return tag;
    std::vector<std::string_view> kept;
    for (const ReportChapterExcerpt& excerpt : excerpts) {
        const std::string_view trimmed = text_helpers::trim_white_space(excerpt.excerpt);
        if (!trimmed.empty()) kept.push_back(trimmed);
    }
    if (kept.empty()) return "und";
    std::string sample;
    for (const std::size_t index : spread_indices(kept.size(), 3)) sample += truncate_chars(kept[index], 600) + " ";
    const auto found = detector.detect(sample);
    return found && is_spanish(found->language) && found->confidence > 0.9 ? "es" : "und";
}

// Only the part before the first hyphen counts: "es-MX" and "SPA" are Spanish, "est" isn't. A tag
// without a hyphen is compared whole.
bool is_spanish(std::string_view tag) {
    const std::string_view primary = tag.substr(0, tag.find('-'));
    return equals_ascii_nocase(primary, "es") || equals_ascii_nocase(primary, "spa");
}

// Spanish gets its instruction at both ends, before the system text and after the user text; other
// tags change only the system text. The test for "und" is exact here, which suits output_language,
// as it returns that tag in lower case.
void spanish_instructions(std::string_view tag, std::string& system, std::string& passage) {
    if (is_spanish(tag)) {
        system.insert(0, spanish_preface);
        passage += spanish_suffix;
    } else if (tag == "und") {
        system += undetermined_suffix;
    } else {
        system += "\nWrite explanations in " + localization::english_language_name(tag) + " (" + std::string(tag) +
                  "). Preserve exact source quotations, names, identifiers, and JSON keys.";
    }
}

std::vector<std::string> explanation_texts(const safe_json::Value& value) {
    std::vector<std::string> out;
    collect(value, "", out);
    return out;
}

// Doubt favours the reply: no detected language, or a confidence of 0.9 or less, gives false.
bool not_spanish(std::string_view text, const Detector& detector) {
    const auto found = detector.detect(without_quotations(text));
    return found && !is_spanish(found->language) && found->confidence > 0.9;
}

// Tests all the prose joined together first, then each text of at least 12 words alone. This
// catches one long English note among many Spanish ones, which the joined text could hide. Shorter
// texts count only in the joined test, as a few words are weak evidence.
bool check_spanish(std::string_view tag, bool& retry_used, const std::vector<safe_json::Value>& values,
                   const Detector& detector) {
    if (!is_spanish(tag)) return false;
    std::vector<std::string> texts;
    for (const safe_json::Value& value : values) {
        auto found = explanation_texts(value);
        texts.insert(texts.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    std::string all;
    for (std::size_t i = 0; i < texts.size(); ++i) all += (i > 0 ? " " : "") + texts[i];
    bool wrong = not_spanish(all, detector);
    for (std::size_t i = 0; !wrong && i < texts.size(); ++i)
        wrong = text_helpers::space_separated_words(texts[i]) >= 12 && not_spanish(texts[i], detector);
    if (!wrong) return false;
    // The flag is never cleared here, so a second wrong reply in the same run is refused even if
    // it belongs to a different step. A good reply returns earlier and leaves the flag alone.
    if (retry_used) throw CoreError::refused(localization::text("The model did not write the report in Spanish. Try another model."));
    retry_used = true;
    return true;
}

}  // namespace quenbar::ai_reports::language
