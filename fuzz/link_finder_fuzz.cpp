// Pasted and typed text reaches the address finder as it comes: every hit must lie
// inside the text on character boundaries, in order, and the link spans offered
// after a typed space must lie inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/link_finder.h"
#include "transfer/paste.h"
#include "shared/text_helpers.h"

namespace {

bool boundary(const std::string& text, std::size_t at) {
    return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t last = 0;
    for (const auto& hit : quenbar::link_finder::find(text)) {
        if (hit.start < last || hit.end <= hit.start || hit.end > text.size()) std::abort();
        if (!boundary(text, hit.start) || !boundary(text, hit.end)) std::abort();
        last = hit.end;
        quenbar::paste::link_target(std::string_view(text).substr(hit.start, hit.end - hit.start), hit.email);
    }
    quenbar::paste::find_links(text);
    if (const auto span = quenbar::paste::trailing_link(text))
        if (span->start > span->end || span->end > quenbar::text_helpers::utf16_length(text)) std::abort();
    return 0;
}
