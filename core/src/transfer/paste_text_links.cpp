// Every address of a text as a span, counted in UTF-16 units like the editor's.

#include "text/link_finder.h"
#include "transfer/paste.h"
#include "shared/text_helpers.h"

namespace quenbar::paste {

std::vector<LinkSpan> text_links(const std::string& text) {
    std::vector<LinkSpan> out;
    for (const link_finder::Hit& hit : link_finder::find(text)) {
        const std::string_view address = std::string_view(text).substr(hit.start, hit.end - hit.start);
        auto target = link_target(address, hit.email);
        if (!target) continue;
        const uint32_t start = text_helpers::utf16_length(std::string_view(text).substr(0, hit.start));
        out.push_back(LinkSpan{start, start + text_helpers::utf16_length(address), std::move(*target)});
    }
    return out;
}

}  // namespace quenbar::paste
