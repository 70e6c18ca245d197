// The English names of the manuscript languages, read from the embedded names table.

#include <nlohmann/json.hpp>

#include <map>

#include "localization/localization.h"
#include "localization_data.h"

namespace quenbar::localization {

std::string english_language_name(std::string_view code) {
    static const std::map<std::string, std::string, std::less<>> names =
        nlohmann::json::parse(embedded::language_names()).at("en").get<std::map<std::string, std::string, std::less<>>>();
    auto found = names.find(code);
    return found != names.end() ? found->second : std::string(code);
}

}  // namespace quenbar::localization
