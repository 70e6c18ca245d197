#pragma once
// Manuscript languages: the languages a book can be written in, the canonical
// spelling of language tags, the picker's choices, and guesses from a locale tag or
// from the script of a text. The undecided language is "und".

#include <quenbar/records.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::languages {

struct ManuscriptLanguage {
    std::string_view code;
    std::string_view native_name;
};

// The 27 manuscript languages in the order the picker shows them.
const std::vector<ManuscriptLanguage>& manuscript_languages();

// The canonical form of a BCP 47 tag, "und" for an empty one, none when not valid.
std::optional<std::string> parse_tag(std::string_view tag);
std::vector<LanguageChoice> language_picker_choices(LanguagePicker picker, std::string_view current);
// The manuscript language suggested for a locale or interface language tag, or "und".
std::string default_manuscript_language(std::string_view tag);
// The manuscript language whose script the text uses; Latin scripts are never guessed.
std::optional<std::string> script_language(std::string_view text);
// Whether the tag's primary language is written right to left.
bool is_right_to_left(std::string_view tag);

}  // namespace quenbar::languages
