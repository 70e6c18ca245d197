// Choosing the interface language at start-up from the saved choice and the
// system's preferred languages.

#include "localization/localization.h"
#include "localization/tables.h"

namespace quenbar::localization {
namespace {

std::vector<std::string> subtags(std::string tag) {
    for (char& c : tag) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dash = tag.find('-', start);
        parts.push_back(tag.substr(start, dash - start));
        if (dash == std::string::npos) return parts;
        start = dash + 1;
    }
}

}  // namespace

std::string best_interface_language(std::string_view saved, const std::vector<std::string>& preferred) {
    if (find_locale(saved)) return std::string(saved);
    for (const std::string& tag : preferred) {
        const std::vector<std::string> parts = subtags(tag);
        if (parts.front() == "zh") {
            // Traditional script or a Traditional region decides; the first Chinese tag ends the search.
            for (std::size_t k = 1; k < parts.size(); ++k) {
                const std::string& part = parts[k];
                if (part == "hant" || part == "tw" || part == "hk" || part == "mo") return "zh-tw";
            }
            return "zh";
        }
        if (const Locale* locale = find_locale(parts.front())) return locale->code;
    }
    return "en";
}

}  // namespace quenbar::localization
