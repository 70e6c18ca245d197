/*
 * Prepares text for XML with two independent functions: one adds references for both quotation
 * marks to what html::escape_text does, the other decodes the text and re-encodes only the
 * permitted characters.
 */
#include "transfer/export/xml_text.h"

#include "text/html.h"
#include "shared/text_helpers.h"

namespace quenbar::export_ {

std::string xml_escape(std::string_view text) {
    std::string out;
    // Quotes are replaced after html::escape_text has run, so the ampersands of these references
    // are not escaped again.
    for (char c : html::escape_text(text)) {
        if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&apos;";
        else
            out += c;
    }
    return out;
}

std::string xml_allowed(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A malformed byte comes back as U+FFFD, which keeps the part valid UTF-8.
        const char32_t c = text_helpers::next_char(text, pos);
        const bool forbidden = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
        if (!forbidden) text_helpers::append_utf8(out, c);
    }
    return out;
}

}  // namespace quenbar::export_
