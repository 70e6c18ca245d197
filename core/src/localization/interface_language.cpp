// The current interface language: a reference to one code of the table, behind a
// reader-writer lock that readers hold only while they copy the reference.

#include <mutex>
#include <shared_mutex>

#include "localization/localization.h"
#include "localization/tables.h"

namespace quenbar::localization {
namespace {

std::shared_mutex language_lock;
const std::string* current_code = nullptr;

const std::string& english_code() { return locales().front().code; }

}  // namespace

std::string_view current_language() {
    const std::string* code;
    {
        std::shared_lock lock(language_lock);
        code = current_code;
    }
    return code ? *code : english_code();
}

void set_language(std::string_view code) {
    const Locale* locale = find_locale(code);
    const std::string* chosen = locale ? &locale->code : &english_code();
    std::unique_lock lock(language_lock);
    current_code = chosen;
}

std::vector<InterfaceLanguage> interface_languages() {
    std::vector<InterfaceLanguage> out;
    out.reserve(locales().size());
    for (const Locale& locale : locales()) {
        out.push_back({locale.code, locale.native_name, locale.intl_locale,
                       locale.direction == "rtl" ? TextDirection::rtl : TextDirection::ltr});
    }
    return out;
}

}  // namespace quenbar::localization
