#pragma once
// Interface texts in the writer's language. Every interface text is keyed by its
// English wording: English needs no dictionary, each of the other 17 interface
// languages has one, and a text a dictionary lacks shows in English. Any thread may
// call these; none of them reports an error.

#include <quenbar/records.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Marks an English literal kept in a table and translated later by its value, so the text
// harvest finds it.
#define QB_TEXT(english) english

namespace quenbar::localization {

// Hashes texts and views alike, so a lookup by view never copies the key.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using Dictionary = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

// The current interface language: one of the 18 codes, "en" until something sets it.
// The view stays valid for the life of the process.
std::string_view current_language();
// Exactly one of the 18 codes, or "en" for any other text.
void set_language(std::string_view code);
std::vector<InterfaceLanguage> interface_languages();

// The dictionary of a non-English interface language, built on its first use; none
// for "en" and for any other text.
const Dictionary* dictionary(std::string_view language);
// Notes a key the program looked up, in a build that records its texts; else nothing.
void record_text(std::string_view key);
// The translation, or the key itself; a view of the stored text.
std::string_view lookup(std::string_view key, std::string_view language);
// The key in the current language.
std::string text(std::string_view key);
std::string translate(const std::string& english);

// A template of the current language filled with (name, value) pairs.
std::string format(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
std::string format_in(std::string_view template_text, const std::vector<TemplateValue>& values,
                      std::string_view language);
// Fills "{name}" placeholders and "{name, plural, ...}" selections.
std::string render_template(std::string_view template_text, const std::vector<TemplateValue>& values,
                            std::string_view language);
PluralCategory plural_category(std::string_view language, uint64_t count);

// A whole number with the current language's digits and grouping.
std::string format_count(uint64_t n);
// A whole number with the current language's digits, ungrouped: counts that English writes plainly.
std::string format_digits(uint64_t n);
// "{count} word" or "{count} words" in the current language.
std::string word_count_text(uint64_t count);
// A compact number such as "12.3k" with the current language's digits and decimal sign.
std::string localize_number_text(std::string_view text);

// The interface language for this start: the saved choice when it is an interface
// code, else the first preferred system language that decides, else "en".
std::string best_interface_language(std::string_view saved, const std::vector<std::string>& preferred);
// An English text of the app in the current language, recognising texts made from a
// template with their values.
std::string localize(std::string_view text);
std::optional<TemplateParts> template_matches(std::string_view text);
std::string copy_text(CopyKey key);

// The maker's website, "https://" and the host of the build, without a trailing slash.
std::string_view site_origin();
// A localized page of the maker's website in that language; any other address unchanged.
std::string localized_site_url(std::string_view url, std::string_view language);
// The how-to pages of the maker's website in that language.
std::string help_site_url(std::string_view language);

// The English name of a manuscript language code, or the code itself.
std::string english_language_name(std::string_view code);

}  // namespace quenbar::localization
