#pragma once
// The forgiving tokenizer under the chapter HTML reader: it never fails, drops
// comments, declarations and processing instructions, and turns any "<" that does
// not begin a well-formed tag into text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::document {

// The tag names the chapter reader acts on; every other name is `other`.
enum class HtmlTag : uint8_t {
    other,
    a, address, article, aside, b, blockquote, body, br, caption, code, dd, del, details, div, dl, dt, em,
    figcaption, figure, footer, h1, h2, h3, h4, h5, h6, head, header, hr, html, i, li, main, mark, nav,
    noscript, ol, p, pre, s, script, section, strike, strong, style, summary, table, td, template_, th,
    title, tr, u, ul,
};

// The tag of a lower-case name.
HtmlTag html_tag(std::string_view name);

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
    // Tags: the name in ASCII lower case and its tag; start tags also their attributes.
    std::string name;
    HtmlTag tag = HtmlTag::other;
    std::vector<HtmlAttribute> attributes;
    bool self_closing = false;

    // The first attribute of that name, if any.
    const std::string* attribute(std::string_view attribute_name) const;
};

// The unread rest of the input, consumed from the front.
class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::string_view input) : input_(input), rest_(input) {}
    std::string_view rest() const { return rest_; }

private:
    friend std::optional<HtmlToken> next_html_token(HtmlTokenizer& state);
    std::string_view input_;
    std::string_view rest_;
    // Per input position, the tag-scanning states from which a tag was already
    // found to run off the end; a later tag that reaches one is given up at once,
    // so that text full of unclosed tags is still read in linear time.
    std::vector<uint8_t> dead_ends_;
};

// The next token, advancing past it; nothing once the input is used up.
std::optional<HtmlToken> next_html_token(HtmlTokenizer& state);

}  // namespace quenbar::document
