// Model answers are arbitrary text: the lenient reader must take any bytes, and an object
// it finds must read back to itself once written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/safe_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    namespace sj = quenbar::safe_json;
    sj::parse_whole(input, sj::Keys::refuse_repeated);
    const auto object = sj::parse_object(input);
    if (!object) return 0;
    const std::string written = sj::write(*object);
    const auto again = sj::parse_whole(written);
    if (!again || sj::write(*again) != written) std::abort();
    return 0;
}
