#include "paste.h"

#include <string>
#include <unordered_set>

#include "text.h"
#include "top_level_domains.h"

namespace quenbar::paste {

namespace {

// One name a line; the empty text is no name, so a host ending in a dot has no
// top-level domain.
std::unordered_set<std::string> split_names(std::string_view list) {
    std::unordered_set<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) names.emplace(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace

bool is_top_level_domain(std::string_view label) {
    static const std::unordered_set<std::string> names = split_names(embedded::top_level_domains());
    return names.contains(text::to_lower(label));
}

}  // namespace quenbar::paste
