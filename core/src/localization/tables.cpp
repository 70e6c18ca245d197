/*
 * Parses the embedded JSON into tables held in function-local statics, so the work happens on the
 * first call, and once even when threads race for it. Lookups hand out pointers and references
 * into those tables, which callers must not free. A missing key or wrong type throws out of the
 * accessor, and the next call tries again.
 */
#include "localization/tables.h"

#include <nlohmann/json.hpp>

#include <map>

#include "localization_data.h"

namespace quenbar::localization {

const std::vector<Locale>& locales() {
    static const std::vector<Locale> table = [] {
        std::vector<Locale> out;
        for (const auto& entry : nlohmann::json::parse(embedded::interface_languages())) {
            out.push_back({entry.at("code").get<std::string>(), entry.at("nativeName").get<std::string>(),
                           entry.at("intlLocale").get<std::string>(), entry.at("direction").get<std::string>()});
        }
        return out;
    }();
    return table;
}

const Locale* find_locale(std::string_view code) {
    for (const Locale& locale : locales()) {
        if (locale.code == code) return &locale;
    }
    return nullptr;
}

const NumberFormat& number_format(std::string_view code) {
    // std::less<> lets find take a string_view without building a string.
    static const std::map<std::string, NumberFormat, std::less<>> formats = [] {
        std::map<std::string, NumberFormat, std::less<>> out;
        // Kept in a named variable because items() only refers to the JSON it walks.
        const auto table = nlohmann::json::parse(embedded::number_formats());
        for (const auto& [key, entry] : table.items()) {
            NumberFormat format;
            const auto& groups = entry.at("groups");
            format.groups = {groups.at(0).get<uint32_t>(), groups.at(1).get<uint32_t>()};
            format.group = entry.at("group").get<std::string>();
            format.decimal = entry.at("decimal").get<std::string>();
            for (std::size_t d = 0; d < 10; ++d) format.digits[d] = entry.at("digits").at(d).get<std::string>();
            format.min_group = entry.at("min_group").get<uint32_t>();
            out.emplace(key, std::move(format));
        }
        return out;
    }();
    auto found = formats.find(code);
    // The fallback is dereferenced unchecked, so the data must hold an "en" entry.
    return found != formats.end() ? found->second : formats.find("en")->second;
}

}  // namespace quenbar::localization
