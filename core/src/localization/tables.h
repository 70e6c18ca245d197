#pragma once
// The embedded tables of the interface languages, read once on first use and then
// shared read-only for the life of the process.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::localization {

struct Locale {
    std::string code;
    std::string native_name;
    std::string intl_locale;
    std::string direction;
};

struct NumberFormat {
    // The rightmost group's size, then every further group's.
    std::array<uint32_t, 2> groups{3, 3};
    std::string group;
    std::string decimal;
    std::array<std::string, 10> digits;
    uint32_t min_group = 4;
};

// The 18 interface languages in the order the app shows them; "en" first.
const std::vector<Locale>& locales();
// The entry whose code equals the text exactly, or none.
const Locale* find_locale(std::string_view code);
// The number format of an interface language, that of "en" for any other text.
const NumberFormat& number_format(std::string_view code);

}  // namespace quenbar::localization
