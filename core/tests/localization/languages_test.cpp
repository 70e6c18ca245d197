/*
 * Checks how language tags are normalised, offered and guessed. parse_tag turns user input into a
 * canonical tag or refuses it, and ICU serves as a second opinion on the spelling. The other tests
 * cover the rows of the language pickers, the manuscript language derived from a system or
 * interface tag, and the guess made from the script of a text.
 */
#include "localization/languages.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>

#include "localization/localization.h"

namespace quenbar::languages {
namespace {

TEST(LanguagesTest, ParseTagGivesTheCanonicalForm) {
    // Covers casing by subtag kind (language lower, script title, region upper) and trimming,
    // which includes Unicode spaces such as U+3000 and U+00A0. In "en-a-bbb-x-a-ccc" the second
    // "a" is no repeat, because everything after "x" is private use.
    const std::pair<const char*, const char*> valid[] = {
        {"  EN-us ", "en-US"},
        {"zh-hant-tw", "zh-Hant-TW"},
        {"es-419", "es-419"},
        {"sr-latn-rs", "sr-Latn-RS"},
        {"de-de-1901", "de-DE-1901"},
        {"en-x-private", "en-x-private"},
        {"pt-br", "pt-BR"},
        {"en-a-bbb-x-a-ccc", "en-a-bbb-x-a-ccc"},
        {"\u3000fr\u00a0", "fr"},
    };
    for (const auto& [tag, expected] : valid) {
        const auto canonical = parse_tag(tag);
        ASSERT_TRUE(canonical) << tag;
        EXPECT_EQ(*canonical, expected);
        // ICU spells the same tag with the same casing.
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::forLanguageTag(*canonical, status);
        ASSERT_TRUE(U_SUCCESS(status)) << *canonical;
        EXPECT_EQ(locale.toLanguageTag<std::string>(status), *canonical);
    }
    // Blank input is not an error: it means undetermined.
    EXPECT_EQ(parse_tag(""), "und");
    EXPECT_EQ(parse_tag(" \t\n"), "und");
    // Among the refused are an underscore, a repeated extension letter, a repeated variant, empty
    // subtags, an "x" with nothing after it, a non-ASCII letter and a tag that is private use from
    // the start.
    const char* invalid[] = {
        "en_US", "e", "abcd", "en-us-a-xyz-a-abc", "de-1901-1901", "en-", "-en", "en--us",
        "abcdefghijklmnopqrstuvwxyzabcdefghij", "en-x", "en-ü", "x-private",
    };
    for (const char* tag : invalid) EXPECT_FALSE(parse_tag(tag)) << tag;
    // 35 bytes is the longest tag that can be valid.
    EXPECT_TRUE(parse_tag("en-x-aaaaaaaa-bbbbbbbb-cccccccc-ddd"));
    // One byte more than the tag above, 36 in all, although each subtag is still within eight
    // characters.
    EXPECT_FALSE(parse_tag("en-x-aaaaaaaa-bbbbbbbb-cccccccc-dddd"));
}

TEST(LanguagesTest, PickerChoices) {
    const auto new_book = language_picker_choices(LanguagePicker::newBook, "");
    ASSERT_EQ(new_book.size(), 28u);
    EXPECT_EQ(new_book.front(), (LanguageChoice{"und", "I'll decide later"}));
    EXPECT_EQ(new_book[5], (LanguageChoice{"pt-BR", "Português (Brasil)"}));
    EXPECT_EQ(new_book.back(), (LanguageChoice{"ru", "Русский"}));

    // A stored tag missing from the list is appended as its own label, so the current choice can
    // still be shown: 28 rows become 29.
    const auto settings = language_picker_choices(LanguagePicker::settings, "sr-Latn");
    ASSERT_EQ(settings.size(), 29u);
    EXPECT_EQ(settings.front(), (LanguageChoice{"und", "Detect / decide later"}));
    EXPECT_EQ(settings.back(), (LanguageChoice{"sr-Latn", "sr-Latn"}));

    // Listed tags add no row. The comparison is exact, so "pt-br" counts as unlisted and gets one.
    EXPECT_EQ(language_picker_choices(LanguagePicker::settings, "pt-BR").size(), 28u);
    EXPECT_EQ(language_picker_choices(LanguagePicker::settings, "und").size(), 28u);
    EXPECT_EQ(language_picker_choices(LanguagePicker::settings, "pt-br").size(), 29u);
}

TEST(LanguagesTest, DefaultManuscriptLanguage) {
    // Input case does not matter, but the tag must be well formed: "EN-GB" falls back to "en",
    // while "en_US" gives "und".
    const std::pair<const char*, const char*> cases[] = {
        {"pt-br", "pt-BR"},   {"PT-PT", "pt-BR"},  {"zh-TW", "zh-Hant"}, {"zh-HK", "zh-Hant"},
        {"zh-hant", "zh-Hant"}, {"zh-Hant-TW", "zh-Hans"}, {"zh", "zh-Hans"}, {"zh-CN", "zh-Hans"},
        {"EN-GB", "en"},      {"sw", "und"},       {"en_US", "und"},    {"uk-UA", "uk"},
        {"", "und"},          {"zh-tw", "zh-Hant"},
    };
    for (const auto& [tag, expected] : cases) EXPECT_EQ(default_manuscript_language(tag), expected) << tag;
    // Every interface language has a manuscript language.
    for (const InterfaceLanguage& language : localization::interface_languages()) {
        // A new interface language without a mapping fails here.
        EXPECT_NE(default_manuscript_language(language.code), "und") << language.code;
    }
}

TEST(LanguagesTest, ScriptLanguage) {
    // The answer names a script's default language, so Ukrainian text also gives "ru". Kana turns
    // a text with Han characters into Japanese. Latin text, empty text and invalid UTF-8 give no
    // answer.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"The quick brown fox", std::nullopt},
        {"", std::nullopt},
        {"Привет, как дела?", "ru"},
        {"Привіт, як справи?", "ru"},
        {"안녕하세요", "ko"},
        {"我们今天去公园", "zh-Hans"},
        {"今日は公園に行きます", "ja"},
        {"Hello مرحبا 你好", "ar"},
        {"नमस्ते", "hi"},
        {"สวัสดี", "th"},
        {"\xff\xfe", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(script_language(text), expected) << text;
}

}  // namespace
}  // namespace quenbar::languages
