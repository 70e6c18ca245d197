/*
 * Guards and edits the XML parts of a Word file as text. Parsing refuses text over the size limit
 * or with a document type declaration before the parser sees it, and turns parse errors into
 * refusals. Appending uses the positions from such a parse to insert a fragment, leaving the other
 * bytes alone.
 */
#include "editorial/word_xml.h"

#include "core_error_type.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::word {
namespace {

bool has_doctype(std::string_view text) {
    static constexpr std::string_view doctype = "<!doctype";
    for (std::size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        // With fewer characters left than "<!doctype" has, no later position can match either.
        if (text.size() - at < doctype.size()) return false;
        bool same = true;
        for (std::size_t i = 0; i < doctype.size() && same; ++i) {
            char c = text[at + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == doctype[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace

std::vector<xml::SpanElement> parse_part(std::string_view text) {
    // A UTF-16 unit takes at most three bytes of UTF-8, so text above 60,000,000 bytes is over the
    // limit without being counted.
    if (text.size() > 20'000'000 * 3ull || text_helpers::utf16_length(text) > 20'000'000 || has_doctype(text))
        throw CoreError::refused(unsupported_xml);
    try {
        return xml::parse_spans(text);
    } catch (const xml::ParseError&) {
        throw CoreError::refused(invalid_xml);
    }
}

std::string append_to_root(const std::string& text, std::string_view fragment) {
    const auto elements = parse_part(text);
    if (elements.empty()) throw CoreError::refused(invalid_xml);
    const auto& root = elements[0];
    std::string out = text;
    // "<a:b/>" with fragment X becomes "<a:b>X</a:b>"; the prefix has to return in the end tag.
    if (root.empty) {
        const std::string qualified = root.prefix.empty() ? root.name : root.prefix + ":" + root.name;
        out.replace(root.start_end - 2, 2, ">" + std::string(fragment) + "</" + qualified + ">");
        return out;
    }
    // The search runs backwards from the root's own end, so text behind the root, such as a
    // comment, is not hit.
    const std::size_t close = text.rfind("</", root.finish - 1);
    if (close == std::string::npos || close < root.start_end) throw CoreError::refused(invalid_xml);
    out.insert(close, fragment);
    return out;
}

}  // namespace quenbar::editorial::word
