// A downloaded book document is outside input: the check must take any text, and a
// document it accepts must keep its text when read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/cloud/cloud_document.h"
#include "account/cloud/cloud_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    namespace cd = quenbar::cloud_document;
    nlohmann::json document;
    try {
        document = quenbar::cloud_library::parse_document_text(input);
    } catch (const quenbar::CoreError&) {
        return 0;
    }
    if (cd::validate(document)) return 0;
    const std::string text = cd::document_text(document);
    const auto again = quenbar::cloud_library::parse_document_text(text);
    if (cd::validate(again) || cd::document_text(again) != text) std::abort();
    return 0;
}
