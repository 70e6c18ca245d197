#pragma once
// XML parsed with namespaces and the byte range of every element in the source
// text, for writers that change a document by inserting text at those positions
// instead of writing a tree back. A document type declaration stops the parse.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/xml/xml_reader.h"

namespace quenbar::xml {

struct SpanAttribute {
    std::string ns;
    std::string name;  // local name
    std::string value;
};

struct SpanElement {
    std::string ns;
    std::string name;  // local name
    std::string prefix;
    std::vector<SpanAttribute> attributes;
    std::string text;  // the character data directly inside, in order
    uint32_t parent = 0;  // 0 for the root, else index + 1
    uint32_t end = 0;     // one past the last descendant
    std::size_t start = 0;      // the "<" of the start tag
    std::size_t start_end = 0;  // one past the start tag's ">"
    std::size_t close = 0;      // the "<" of the end tag, or start_end's "/>" position for an empty element
    std::size_t finish = 0;     // one past the element
    bool empty = false;         // written as "<x/>"

    const std::string* attribute(std::string_view ns_uri, std::string_view local) const;
};

// Elements in document order; element i's descendants are i+1 … end-1. Throws
// ParseError, also past `node_limit` elements and for a DOCTYPE.
std::vector<SpanElement> parse_spans(std::string_view document);

}  // namespace quenbar::xml
