/*
 * Checks the core of localisation: choosing the current language, looking up texts, filling
 * templates with plural branches, and writing numbers. A lookup goes by exact English text and
 * falls back to that text; a template is then rendered with named values, where a plural block
 * reads its count from the value's text. Functions such as text, format and format_count follow
 * the current language, while lookup, format_in, render_template and plural_category are told
 * which one to use.
 */
#include "localization/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quenbar::localization {
namespace {

// The current language is process-wide; every test leaves it English.
class LocalizationTest : public ::testing::Test {
protected:
    void TearDown() override { set_language("en"); }
};

TEST_F(LocalizationTest, SetLanguageAcceptsOnlyExactCodes) {
    EXPECT_EQ(current_language(), "en");
    const std::pair<const char*, const char*> cases[] = {
        {"zh-tw", "zh-tw"}, {"de", "de"}, {"ar", "ar"}, {"EN", "en"},  {"pt-BR", "en"},
        {"PT", "en"},       {"", "en"},   {"zh-TW", "en"}, {"de ", "en"},
    };
    for (const auto& [code, expected] : cases) {
        // Starting from French shows that a refused code switches to English instead of keeping
        // the previous language.
        set_language("fr");
        set_language(code);
        EXPECT_EQ(current_language(), expected) << code;
    }
}

TEST_F(LocalizationTest, InterfaceLanguagesKeepTheTableOrder) {
    const std::vector<InterfaceLanguage> languages = interface_languages();
    ASSERT_EQ(languages.size(), 18u);
    EXPECT_EQ(languages[0], (InterfaceLanguage{"en", "English", "en-US", TextDirection::ltr}));
    EXPECT_EQ(languages[1], (InterfaceLanguage{"ar", "العربية", "ar-EG", TextDirection::rtl}));
    EXPECT_EQ(languages[3], (InterfaceLanguage{"zh-tw", "繁體中文", "zh-TW", TextDirection::ltr}));
    EXPECT_EQ(languages[17], (InterfaceLanguage{"ro", "Română", "ro-RO", TextDirection::ltr}));
    // Starts at 2 because English and Arabic are checked above; Arabic is the only language
    // written right to left.
    for (std::size_t k = 2; k < languages.size(); ++k) EXPECT_EQ(languages[k].direction, TextDirection::ltr);
}

TEST_F(LocalizationTest, LookupIsExactAndFallsBackToEnglish) {
    EXPECT_EQ(dictionary("en"), nullptr);
    EXPECT_EQ(dictionary("DE"), nullptr);
    EXPECT_EQ(dictionary("pt-BR"), nullptr);
    ASSERT_NE(dictionary("de"), nullptr);

    EXPECT_EQ(text("Not now"), "Not now");
    set_language("de");
    EXPECT_EQ(text("Not now"), "Nicht jetzt");
    // A trailing space or a different case makes another key, which comes back as it is.
    EXPECT_EQ(text("Not now "), "Not now ");
    EXPECT_EQ(text("not now"), "not now");
    EXPECT_EQ(text("A text no dictionary has"), "A text no dictionary has");
    EXPECT_EQ(translate("Cancel"), "Abbrechen");
    // The language argument counts here, not the current German.
    EXPECT_EQ(lookup("Not now", "fr"), "Pas maintenant");
    EXPECT_EQ(lookup("Not now", "en"), "Not now");
}

TEST_F(LocalizationTest, LookupReturnsTheStoredText) {
    const std::string_view translated = lookup("Not now", "de");
    // Equal addresses show that the view points into the dictionary and not at a fresh copy.
    EXPECT_EQ(translated.data(), lookup("Not now", "de").data());
    const std::string key = "Not in any dictionary";
    // On a miss the view points at the caller's own key and is valid only as long as that key.
    // This is why the key is a named string and not a temporary.
    EXPECT_EQ(lookup(key, "de").data(), key.data());
}

TEST_F(LocalizationTest, FormatTranslatesTheTemplateNotTheValues) {
    EXPECT_EQ(format("Use {language}", {{"language", "German"}}), "Use German");
    set_language("de");
    EXPECT_EQ(format("Use {language}", {{"language", "German"}}), "German verwenden");
    // A placeholder without a matching value stays visible, while the rest of the template is
    // still translated.
    EXPECT_EQ(format("Use {language}", {{"other", "German"}}), "{language} verwenden");
}

std::vector<TemplateValue> value(const char* name, const char* text, bool translate = false) {
    return {TemplateValue{name, text, translate}};
}

TEST_F(LocalizationTest, RenderTemplateKeepsWhatIsNotAPlaceholder) {
    struct Case {
        const char* tmpl;
        std::vector<TemplateValue> values;
        const char* expected;
    };
    // Spaces inside the braces of a placeholder are ignored. What cannot be read is copied
    // unchanged: an open brace without an end, an unknown kind such as number or select, a plural
    // without branches or with a broken one. A plural with no matching branch and no "other" also
    // stays whole, as with n = 2 and only "one". If a name is given twice, the first value wins.
    // "#" has a meaning only inside a plural.
    const Case cases[] = {
        {"Hello {name}!", value("name", "Ada"), "Hello Ada!"},
        {"Hello { name }!", value("name", "Ada"), "Hello Ada!"},
        {"Hello {who}!", value("name", "Ada"), "Hello {who}!"},
        {"Ends open {name", value("name", "Ada"), "Ends open {name"},
        {"A } stray {name} }", value("name", "Ada"), "A } stray Ada }"},
        {"{n, number}", value("n", "3"), "{n, number}"},
        {"{n, plural}", value("n", "3"), "{n, plural}"},
        {"{n, plural, }", value("n", "3"), "{n, plural, }"},
        {"{n, select, other {x}}", value("n", "3"), "{n, select, other {x}}"},
        {"{n, plural, other {# x}}", {}, "{n, plural, other {# x}}"},
        {"{n, plural, one {x} two}", value("n", "1"), "{n, plural, one {x} two}"},
        {"{n, plural, one {x} other {y}", value("n", "1"), "{n, plural, one {x} other {y}"},
        {"{n, plural, one {x}}", value("n", "2"), "{n, plural, one {x}}"},
        {"{a}{b}", {TemplateValue{"a", "1", false}, TemplateValue{"a", "2", false}}, "1{b}"},
        {"# stays", value("n", "2"), "# stays"},
    };
    for (const Case& c : cases) EXPECT_EQ(render_template(c.tmpl, c.values, "en"), c.expected) << c.tmpl;
}

TEST_F(LocalizationTest, PluralSelectionFollowsTheLanguage) {
    // With "zh" and 1 this gives "1 books", because Chinese has only the "other" category.
    const char* books = "{count, plural, one {# book} other {# books}}";
    struct Case {
        const char* tmpl;
        const char* language;
        const char* count;
        const char* expected;
    };
    // An exact branch such as "=0" beats the category wherever it stands, and of two branches with
    // the same name the last wins. The count is read from text: "1.000.000" is a million and
    // Arabic digits work. Signed, fractional, empty or too large text is no count and takes
    // "other", except that a leading plus is accepted. "#" inserts the value as given, so " +5 "
    // keeps its spaces.
    const Case cases[] = {
        {books, "en", "1", "1 book"},
        {books, "en", "0", "0 books"},
        {books, "fr", "0", "0 book"},
        {books, "zh", "1", "1 books"},
        {"{count, plural, one {one} other {other} =0 {none}}", "en", "0", "none"},
        {"{count, plural, =1 {exactly} one {one} other {other}}", "en", "+1", "exactly"},
        {"{count, plural, one {one} many {many} other {other}}", "es", "1.000.000", "many"},
        {"{count, plural, one {# one} other {# other}}", "es", "1.000.000", "1.000.000 other"},
        {"{count, plural, few {few} many {many} other {other}}", "ar", "\u0661\u0662", "many"},
        {"{count, plural, one {one #} other {other #}}", "en", " +5 ", "other  +5 "},
        {"{count, plural, one {one #} other {other #}}", "en", "-5", "other -5"},
        {"{count, plural, one {one #} other {other #}}", "en", "5.5", "other 5.5"},
        {"{count, plural, one {one #} other {other #}}", "en", "", "other "},
        {"{count, plural, one {one #} other {other #}}", "en", "18446744073709551616", "other 18446744073709551616"},
        {"{count, plural, =18446744073709551615 {max} other {other}}", "en", "18446744073709551615", "max"},
        {"{count, plural, other {a} other {b}}", "en", "1", "b"},
        {"{count, plural, one {a} one {b} other {c}}", "en", "1", "b"},
        {"{count, plural, ONE {a} other {c}}", "en", "1", "c"},
        {"{count, plural, one {# {unit}} other {# {unit}s}}", "en", "2", "2 chapters"},
        {"{count,plural,one{#}other{{count, plural, other {deep #}}}}", "en", "7", "deep 7"},
    };
    for (const Case& c : cases) {
        // Every case gets the unit as well; a value that the template does not name is ignored.
        std::vector<TemplateValue> values{{"count", c.count, false}, {"unit", "chapter", false}};
        EXPECT_EQ(render_template(c.tmpl, values, c.language), c.expected) << c.tmpl << " / " << c.count;
    }
}

TEST_F(LocalizationTest, TranslatedValuesAreLookedUpInTheTemplateLanguage) {
    // The current language is still English, so "Kapitel" can only come from the language passed
    // in.
    EXPECT_EQ(render_template("Import {unit}", value("unit", "Chapters", true), "de"), "Import Kapitel");
    EXPECT_EQ(render_template("Import {unit}", value("unit", "Chapters", false), "de"), "Import Chapters");
    EXPECT_EQ(render_template("Import {unit}", value("unit", "Chapters", true), "en"), "Import Chapters");
    EXPECT_EQ(format_in("Import {unit}", value("unit", "Chapters", true), "de"), "Import Kapitel");
    // A value no dictionary holds goes in as it came.
    EXPECT_EQ(format_in("Import {unit}", value("unit", "chapterz", true), "de"), "Import chapterz");
}

TEST_F(LocalizationTest, PluralCategories) {
    using P = PluralCategory;
    struct Case {
        const char* language;
        uint64_t count;
        PluralCategory expected;
    };
    // Russian goes by the last digits but sets 11 to 14 apart: 21 is "one", 11 is "many". Romanian
    // looks at the last two digits, so 101 is "few" and 120 "other". French, Portuguese and
    // Italian use "many" for whole millions, and 1000001 falls back to "other". Codes are exact:
    // "RU" and the unknown "xx" follow the English rule, so "RU" with 21 gives "other".
    const Case cases[] = {
        {"ar", 0, P::zero},    {"ar", 1, P::one},      {"ar", 2, P::two},       {"ar", 3, P::few},
        {"ar", 11, P::many},   {"ar", 100, P::other},  {"ar", 103, P::few},     {"ru", 1, P::one},
        {"ru", 11, P::many},   {"ru", 21, P::one},     {"ru", 22, P::few},      {"ru", 12, P::many},
        {"ru", 0, P::many},    {"pl", 1, P::one},      {"pl", 21, P::many},     {"pl", 22, P::few},
        {"ro", 0, P::few},     {"ro", 1, P::one},      {"ro", 19, P::few},      {"ro", 20, P::other},
        {"ro", 101, P::few},   {"ro", 120, P::other},  {"fr", 1, P::one},       {"fr", 0, P::one},
        {"fr", 2, P::other},   {"fr", 1000000, P::many}, {"fr", 1000001, P::other}, {"pt", 0, P::other},
        {"pt", 2000000, P::many}, {"es", 1, P::one},   {"it", 3000000, P::many}, {"hi", 0, P::one},
        {"ko", 1, P::other},   {"zh-tw", 1, P::other}, {"en", 1000000, P::other}, {"en", 1, P::one},
        {"de", 0, P::other},   {"xx", 1, P::one},      {"xx", 0, P::other},     {"RU", 1, P::one},
        {"RU", 21, P::other},
    };
    for (const Case& c : cases) EXPECT_EQ(plural_category(c.language, c.count), c.expected) << c.language << " " << c.count;
}

TEST_F(LocalizationTest, FormatCountUsesTheLanguageGrouping) {
    struct Case {
        const char* language;
        uint64_t n;
        const char* expected;
    };
    // Spanish and Polish group only from five digits: 1234 stays whole, 12345 is split. Hindi
    // groups the last three digits and then pairs. Arabic changes the digits as well as the
    // separator. The largest 64-bit value must come out in full.
    const Case cases[] = {
        {"en", 0, "0"},
        {"en", 999, "999"},
        {"en", 1234, "1,234"},
        {"en", 1234567, "1,234,567"},
        {"en", 18446744073709551615ull, "18,446,744,073,709,551,615"},
        {"es", 1234, "1234"},
        {"es", 12345, "12.345"},
        {"pl", 1234, "1234"},
        {"pl", 12345, "12\u00a0345"},
        {"de", 1234, "1.234"},
        {"fr", 1234, "1\u202f234"},
        {"ru", 1234, "1\u00a0234"},
        {"hi", 1234567, "12,34,567"},
        {"ar", 1234, "\u0661\u066c\u0662\u0663\u0664"},
        {"ar", 0, "\u0660"},
    };
    for (const Case& c : cases) {
        // format_count has no language argument, so each case has to switch the current one first.
        set_language(c.language);
        EXPECT_EQ(format_count(c.n), c.expected) << c.language << " " << c.n;
    }
}

TEST_F(LocalizationTest, LocalizeNumberTextKeepsTheSuffixLatin) {
    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    };
    // Arabic replaces digits and decimal mark but keeps the Latin "k". A plain "7" has nothing to
    // change in German.
    const Case cases[] = {
        {"en", "12.3k", "12.3k"},
        {"de", "12.3k", "12,3k"},
        {"ar", "12.3k", "\u0661\u0662\u066b\u0663k"},
        {"de", "7", "7"},
        {"de", "2\u00d7", "2k"},
    };
    for (const Case& c : cases) {
        set_language(c.language);
        EXPECT_EQ(localize_number_text(c.text), c.expected) << c.language << " " << c.text;
    }
}

}  // namespace
}  // namespace quenbar::localization
