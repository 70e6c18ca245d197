// Addresses come from writers, pasted text and imported files: the parser must
// take any bytes, and what it serialises must parse again to the same address.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parsed = quenbar::url::parse(input);
    if (!parsed) return 0;
    const std::string href = parsed->href();
    const auto again = quenbar::url::parse(href);
    if (!again || again->href() != href) std::abort();
    return 0;
}
