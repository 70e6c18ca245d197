// The plural rules against ICU's CLDR rules, count by count from 0 to 2,000,000.

#include <gtest/gtest.h>
#include <unicode/plurrule.h>

#include <map>
#include <memory>
#include <string>

#include "localization/localization.h"

namespace quenbar::localization {
namespace {

std::string name(PluralCategory category) {
    switch (category) {
    case PluralCategory::zero: return "zero";
    case PluralCategory::one: return "one";
    case PluralCategory::two: return "two";
    case PluralCategory::few: return "few";
    case PluralCategory::many: return "many";
    case PluralCategory::other: break;
    }
    return "other";
}

TEST(PluralRulesIcuTest, AgreeWithCldrForEveryInterfaceLanguage) {
    // Over this range the rules of all 18 languages agree with CLDR; a change that
    // breaks that agreement has to show up here.
    const std::map<std::string, std::string> icu_locales{
        {"en", "en"}, {"ar", "ar"}, {"zh", "zh"}, {"zh-tw", "zh_TW"}, {"es", "es"}, {"de", "de"},
        {"fr", "fr"}, {"pt", "pt_PT"}, {"hi", "hi"}, {"ko", "ko"}, {"it", "it"}, {"ru", "ru"},
        {"vi", "vi"}, {"ja", "ja"}, {"nl", "nl"}, {"pl", "pl"}, {"id", "id"}, {"ro", "ro"},
    };
    for (const InterfaceLanguage& language : interface_languages()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(icu_locales.at(language.code).c_str()), status));
        ASSERT_TRUE(U_SUCCESS(status)) << language.code;
        int differences = 0;
        for (int32_t n = 0; n <= 2000000; ++n) {
            std::string cldr;
            rules->select(n).toUTF8String(cldr);
            const std::string ours = name(plural_category(language.code, static_cast<uint64_t>(n)));
            if (ours != cldr && ++differences <= 3) {
                ADD_FAILURE() << language.code << " " << n << ": ours " << ours << ", CLDR " << cldr;
            }
        }
        EXPECT_EQ(differences, 0) << language.code;
    }
}

}  // namespace
}  // namespace quenbar::localization
