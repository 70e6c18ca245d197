#pragma once
// The forgiving tokenizer under the chapter HTML reader: it never fails, drops
// comments, declarations and processing instructions, and turns any "<" that does
// not begin a well-formed tag into text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::document {

struct HtmlAttribute {
    std::string name;   // ASCII lower case
    std::string value;  // entity-decoded
    bool operator==(const HtmlAttribute&) const = default;
};

struct HtmlToken {
    enum class Kind { text, start_tag, end_tag };
    Kind kind = Kind::text;
    // Text tokens: a slice of the input, entities not yet decoded.
    std::string_view text;
    // Tags: the name in ASCII lower case; start tags also their attributes.
    std::string name;
    std::vector<HtmlAttribute> attributes;
    bool self_closing = false;

    // The first attribute of that name, if any.
    const std::string* attribute(std::string_view attribute_name) const;
};

// The next token of `rest`, advancing it past the token; nothing once it is empty.
std::optional<HtmlToken> next_html_token(std::string_view& rest);

}  // namespace quenbar::document
