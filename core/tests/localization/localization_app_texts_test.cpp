/*
 * Checks the texts of the app on their way to the user: picking the interface language,
 * recognising a finished English sentence as a filled template, translating it, and adding the
 * language to site links. template_matches recovers the template and its values, and localize
 * relies on the same templates to rebuild the sentence in the current language. That language is
 * process-wide, so the fixture puts English back after each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "localization/localization.h"

namespace quenbar::localization {
namespace {

class AppTextsTest : public ::testing::Test {
protected:
    void TearDown() override { set_language("en"); }
};

TEST_F(AppTextsTest, BestInterfaceLanguage) {
    struct Case {
        const char* saved;
        std::vector<std::string> preferred;
        const char* expected;
    };
    // A saved value counts only when it is an exact code: "zh-tw" wins over the system list,
    // "ZH-TW" is ignored. Otherwise the preferred tags are tried in order, with unsupported ones
    // skipped, so "nb-NO", "fr-CA" gives "fr". For Chinese the region outranks the script:
    // "zh-Hans-TW" gives "zh-tw". Case and underscores are tolerated here, and English is the last
    // resort.
    const Case cases[] = {
        {"zh-tw", {"de-DE"}, "zh-tw"},
        {"system", {"de-DE"}, "de"},
        {"", {"de-DE"}, "de"},
        {"ZH-TW", {"fr-FR"}, "fr"},
        {"system", {}, "en"},
        {"system", {"zh-Hant-TW"}, "zh-tw"},
        {"system", {"zh_HK"}, "zh-tw"},
        {"system", {"zh-MO"}, "zh-tw"},
        {"system", {"zh-Hans-CN"}, "zh"},
        {"system", {"zh-SG"}, "zh"},
        {"system", {"zh-Hans-TW"}, "zh-tw"},
        {"system", {"zh"}, "zh"},
        {"system", {"pt-BR"}, "pt"},
        {"system", {"pt_PT"}, "pt"},
        {"system", {"en-GB"}, "en"},
        {"system", {"nb-NO", "fr-CA"}, "fr"},
        {"system", {"nb-NO"}, "en"},
        {"system", {"zh-CN", "de"}, "zh"},
        {"system", {"EN_us"}, "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(best_interface_language(c.saved, c.preferred), c.expected)
            << c.saved << " / " << (c.preferred.empty() ? "" : c.preferred.front());
    }
}

TEST_F(AppTextsTest, TemplateMatchesCapturesTheValues) {
    const auto parts = template_matches("Import 3 chapters");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->template_, "Import {count} {unit}");
    // The last field of a value says whether it is to be translated in turn: the number goes in as
    // it is, the unit is looked up.
    EXPECT_EQ(parts->values, (std::vector<TemplateValue>{{"count", "3", false}, {"unit", "chapters", true}}));

    const auto status = template_matches("Quenbar 1.2 · up to date");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->values, (std::vector<TemplateValue>{{"version", "1.2", false}, {"status", "up to date", true}}));

    // A value may span lines, and the closing period belongs to the template, not to the path.
    const auto lines = template_matches("Your books live in /home/a\nb.");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->values.at(0).text, "/home/a\nb");

    EXPECT_FALSE(template_matches("Nothing made from a template"));
    // All placeholders need a value; this text has none for the unit.
    EXPECT_FALSE(template_matches("Import 3"));
}

TEST_F(AppTextsTest, TheMostSpecificTemplateWins) {
    // "{count} {unit} · {words} words" has more fixed text than "{count} words".
    const auto parts = template_matches("2 chapters · 900 words");
    ASSERT_TRUE(parts);
    // With the shorter template, the count would have swallowed "2 chapters · 900".
    EXPECT_EQ(parts->template_, "{count} {unit} · {words} words");
}

TEST_F(AppTextsTest, LocalizeTranslatesExactTextsAndTemplates) {
    EXPECT_EQ(localize("Import 3 chapters"), "Import 3 chapters");
    EXPECT_EQ(localize("Not now"), "Not now");
    set_language("de");
    EXPECT_EQ(localize("Not now"), "Nicht jetzt");
    // Both steps show here: the unit is translated by itself, then placed where the German
    // template wants it.
    EXPECT_EQ(localize("Import 3 Chapters"), "3 Kapitel importieren");
    // The captured number is inserted as written and not regrouped for German.
    EXPECT_EQ(localize("1,234 words"), "1,234 Wörter");
    EXPECT_EQ(localize("Nothing made from a template"), "Nothing made from a template");
    EXPECT_EQ(localize("~4 min read"), "~4 Min. Lesezeit");
    set_language("fr");
    EXPECT_EQ(localize("Import 3 Chapters"), "Importer 3 Chapitres");
}

TEST_F(AppTextsTest, CopyTexts) {
    EXPECT_EQ(copy_text(CopyKey::diskFull),
              "There isn't enough free space on this disk. Free up some space, then try again.");
    EXPECT_EQ(copy_text(CopyKey::deleteForever), "Delete Forever");
    EXPECT_EQ(copy_text(CopyKey::removeGenre), "Remove");
    EXPECT_EQ(copy_text(CopyKey::removeComment), "Remove comment");
    EXPECT_EQ(copy_text(CopyKey::actNumber), "Act #");
    std::set<std::string> texts;
    // Walks the tags by number, so they must run from 1 to 148 without a gap. The set drops
    // repeats, so two keys with the same English text would leave fewer than 148. A key added at
    // the end is covered only once both numbers are raised.
    for (int32_t tag = 1; tag <= 148; ++tag) texts.insert(copy_text(static_cast<CopyKey>(tag)));
    EXPECT_EQ(texts.size(), 148u);

    set_language("de");
    EXPECT_EQ(copy_text(CopyKey::cancel), "Abbrechen");
    EXPECT_EQ(copy_text(CopyKey::deleteForever), "Endg\u00FCltig l\u00F6schen");
}

TEST_F(AppTextsTest, LocalizedSiteUrl) {
    const std::string origin(site_origin());
    // The cases append paths such as "/pricing" to the origin, which needs a scheme and no
    // trailing slash for that.
    ASSERT_TRUE(origin.starts_with("https://"));
    ASSERT_FALSE(origin.ends_with("/"));
    struct Case {
        std::string url;
        const char* language;
        std::string expected;
    };
    // The language goes between origin and path, and query and fragment survive. Only known pages
    // are changed, compared by whole segment, so "/pricing-old" stays as it is. The origin has to
    // end where the host ends, otherwise a longer host that merely starts with it would be
    // rewritten. English and codes that are not interface languages, such as "pt-BR", leave the
    // link alone.
    const Case cases[] = {
        {origin + "/pricing?plan=pro#top", "de", origin + "/de/pricing?plan=pro#top"},
        {origin + "/how-to/import", "de", origin + "/de/how-to/import"},
        {origin + "/how-to", "zh-tw", origin + "/zh-tw/how-to"},
        {origin + "/faq#x", "ar", origin + "/ar/faq#x"},
        {origin + "/pricing-old", "de", origin + "/pricing-old"},
        {origin + "/blog", "de", origin + "/blog"},
        {origin, "de", origin},
        {origin + "/pricing", "en", origin + "/pricing"},
        {origin + "/pricing", "pt-BR", origin + "/pricing"},
        {origin + ".example.org/pricing", "de", origin + ".example.org/pricing"},
        {"https://example.org/pricing", "de", "https://example.org/pricing"},
    };
    for (const Case& c : cases) EXPECT_EQ(localized_site_url(c.url, c.language), c.expected) << c.url;
    EXPECT_EQ(help_site_url("fr"), origin + "/fr/how-to");
    EXPECT_EQ(help_site_url("en"), origin + "/how-to");
}

TEST_F(AppTextsTest, EnglishLanguageNames) {
    EXPECT_EQ(english_language_name("zh-Hant"), "Traditional Chinese");
    EXPECT_EQ(english_language_name("pt-BR"), "Brazilian Portuguese");
    // Names are found by exact tag; anything else comes back unchanged, even when only the case
    // differs.
    EXPECT_EQ(english_language_name("pt-br"), "pt-br");
    EXPECT_EQ(english_language_name("pt"), "pt");
    EXPECT_EQ(english_language_name("xx"), "xx");
}

}  // namespace
}  // namespace quenbar::localization
