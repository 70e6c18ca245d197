// The plural categories of whole counts in the interface languages.

#include "localization/localization.h"

namespace quenbar::localization {

// Languages are matched by exact code; those not named fall through to the one/other rule at the
// end.
PluralCategory plural_category(std::string_view language, uint64_t n) {
    const uint64_t i = n % 10;
    const uint64_t j = n % 100;
    // Whole millions such as 2000000 take "many" in French, Spanish, Italian and Portuguese; zero
    // is excluded because it also divides evenly.
    const bool millions = n != 0 && n % 1000000 == 0;
    if (language == "ar") {
        if (n == 0) return PluralCategory::zero;
        if (n == 1) return PluralCategory::one;
        if (n == 2) return PluralCategory::two;
        // Goes by the last two digits: 103 is few and 111 is many, while 100, 101 and 102 fall to
        // other.
        if (j >= 3 && j <= 10) return PluralCategory::few;
        if (j >= 11) return PluralCategory::many;
        return PluralCategory::other;
    }
    if (language == "ru" || language == "pl") {
        // In Russian 21 is "one" but 11 is not; in Polish only 1 itself is, so 21 becomes "many".
        const bool one = language == "ru" ? (i == 1 && j != 11) : n == 1;
        if (one) return PluralCategory::one;
        // 22 is few, but 12 to 14 are many.
        if (i >= 2 && i <= 4 && !(j >= 12 && j <= 14)) return PluralCategory::few;
        return PluralCategory::many;
    }
    if (language == "ro") {
        if (n == 1) return PluralCategory::one;
        // 119 is few and 120 is other.
        if (n == 0 || (j >= 1 && j <= 19)) return PluralCategory::few;
        return PluralCategory::other;
    }
    if (language == "fr") {
        if (n <= 1) return PluralCategory::one;
        return millions ? PluralCategory::many : PluralCategory::other;
    }
    if (language == "hi") return n <= 1 ? PluralCategory::one : PluralCategory::other;
    if (language == "es" || language == "it" || language == "pt") {
        if (n == 1) return PluralCategory::one;
        return millions ? PluralCategory::many : PluralCategory::other;
    }
    if (language == "zh" || language == "zh-tw" || language == "ja" || language == "ko" || language == "vi" ||
        language == "id") {
        return PluralCategory::other;
    }
    return n == 1 ? PluralCategory::one : PluralCategory::other;
}

}  // namespace quenbar::localization
