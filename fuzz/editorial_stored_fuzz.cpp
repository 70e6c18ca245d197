// Stored editorial texts may be damaged: any text reads as templates, settings or a
// run's coverage without failing, and templates that read are written back to the
// same templates.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editorial/catalog_workbench.h"
#include "editorial/checks.h"
#include "shared/safe_json.h"

using namespace quenbar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto templates = editorial::catalog::read_templates(text);
    if (editorial::catalog::read_templates(editorial::catalog::templates_json(templates)) != templates) std::abort();
    if (const auto settings = editorial::catalog::read_settings(text))
        if (editorial::catalog::read_settings(editorial::catalog::settings_json(*settings)) != settings) std::abort();
    std::vector<nlohmann::json> coverages;
    if (auto coverage = safe_json::parse_whole(text)) coverages.push_back(std::move(*coverage));
    const auto states = editorial::checks::chapter_states({{"c", "One", "01", 10, 0}}, coverages, {}, {});
    if (states.size() != 1) std::abort();
    return 0;
}
