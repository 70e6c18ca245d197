/*
 * Looks up interface texts by their English key and fills templates with values. A missing
 * dictionary or entry gives the key back, so callers get text either way.
 */
#include "localization/localization.h"

namespace quenbar::localization {

// On a miss the view is the caller's own key, so it lasts only as long as that key does.
std::string_view lookup(std::string_view key, std::string_view language) {
    record_text(key);
    const Dictionary* map = dictionary(language);
    if (!map || map->empty()) return key;
    auto found = map->find(key);
    return found != map->end() ? std::string_view(found->second) : key;
}

std::string text(std::string_view key) { return std::string(lookup(key, current_language())); }

std::string translate(const std::string& english) { return text(english); }

std::string format(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    std::vector<TemplateValue> values;
    values.reserve(pairs.size());
    for (const auto& [name, value] : pairs) values.push_back({std::string(name), std::string(value), false});
    // Read once, so the template and its plural rules use the same language even if another thread
    // changes it.
    const std::string_view language = current_language();
    return format_in(lookup(key, language), values, language);
}

std::string format_in(std::string_view template_text, const std::vector<TemplateValue>& values,
                      std::string_view language) {
    return render_template(template_text, values, language);
}

}  // namespace quenbar::localization
