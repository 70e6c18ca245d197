// Addresses of the maker's website that have a page per interface language.

#include <array>

#include "localization/localization.h"
#include "localization/tables.h"

#ifndef QUENBAR_SITE_HOST
#error "QUENBAR_SITE_HOST names the maker's website host; the build sets it"
#endif

namespace quenbar::localization {
namespace {

constexpr std::array<std::string_view, 7> localized_pages{"/how-to", "/terms",    "/faq",     "/pricing",
                                                          "/features", "/privacy", "/security"};

// A page also covers the paths under it, but only at a slash: "/faq/billing" matches "/faq", while
// "/faqs" does not.
bool is_localized_page(std::string_view path) {
    for (std::string_view page : localized_pages) {
        if (path == page) return true;
        if (path.size() > page.size() && path.starts_with(page) && path[page.size()] == '/') return true;
    }
    return false;
}

}  // namespace

std::string_view site_origin() { return "https://" QUENBAR_SITE_HOST; }

std::string localized_site_url(std::string_view url, std::string_view language) {
    const std::string_view origin = site_origin();
    // An address on another host comes back unchanged.
    if (!url.starts_with(origin)) return std::string(url);
    const std::string_view after = url.substr(origin.size());
    // The query and fragment are cut off for the page test only, so "/faq?x=1" is tested as
    // "/faq". With neither present, find_first_of gives npos and substr keeps the whole rest.
    const std::string_view path = after.substr(0, after.find_first_of("?#"));
    if (language == "en" || !find_locale(language) || !is_localized_page(path)) return std::string(url);
    std::string out(origin);
    // The language goes between origin and path, and `after` still carries the query: "/faq?x=1"
    // in language "xx" becomes "/xx/faq?x=1".
    out += '/';
    out += language;
    out += after;
    return out;
}

std::string help_site_url(std::string_view language) {
    return localized_site_url(std::string(site_origin()) + "/how-to", language);
}

}  // namespace quenbar::localization
