#pragma once
// XML read with expat, by local name (any prefix dropped, namespaces not checked).
// A document type declaration stops every parse: no entity of an outside document
// gets a chance to expand.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::xml {

// Most nodes, elements and texts together, of one tree.
inline constexpr std::size_t node_limit = 2'000'000;

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Attribute {
    std::string name;  // local name
    std::string value;
};

using Attributes = std::vector<Attribute>;

// The attribute's value by local name, or none.
const std::string* attribute(const Attributes& attributes, std::string_view name);

struct Event {
    enum class Kind { start, end, text };
    Kind kind = Kind::text;
    std::string_view name;                  // start and end
    const Attributes* attributes = nullptr;  // start
    std::string_view text;                  // text, references already resolved
};

// Streams the document's events; an empty element gives a start and an end. Neighbouring
// pieces of character data arrive as one text. Throws ParseError with expat's text; the
// events before the error have been delivered.
void parse(std::string_view document, const std::function<void(const Event&)>& on_event);

// A parsed document in document order: a node's descendants follow it directly, up
// to `end`, so a walk is a loop over indexes and never recursion.
struct Node {
    bool is_text = false;
    std::string name;  // local name of an element
    Attributes attributes;
    std::string text;  // of a text node
    uint32_t parent = 0;
    uint32_t end = 0;  // one past the last descendant
};

struct Tree {
    // Node 0 is the document itself, holding the root element.
    std::vector<Node> nodes;
};

// Throws ParseError also past `node_limit` nodes.
Tree parse_tree(std::string_view document);

}  // namespace quenbar::xml
