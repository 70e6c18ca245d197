// A client's Word file comes from anywhere: opening it, counting its marks and
// placing a comment and a tracked replacement must either refuse cleanly or give
// parts that still parse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editorial/word.h"
#include "editorial/word_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quenbar::editorial;
    try {
        word::WordFile file = word::open_word_bytes(std::string(reinterpret_cast<const char*>(data), size));
        word::count_marks(file);
        findings::Finding finding;
        finding.title = "Check";
        finding.evidence.push_back({"c", "One", "a", std::nullopt});
        finding.proposed_edit = quenbar::ProposedEdit{"a", "b", 0};
        const auto annotated = word::annotate(file, {finding}, {{"e", ""}}, "2025-01-01T00:00:00.000Z");
        // Whatever was inserted keeps every part well-formed.
        for (const auto& [name, text] : annotated.parts) word::parse_part(text);
    } catch (const quenbar::CoreError&) {
    }
    return 0;
}
