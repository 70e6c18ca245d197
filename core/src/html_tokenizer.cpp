/*
 * Splits HTML into text, start tag and end tag tokens, one per call, without building a tree or
 * checking that tags match. The caller passes the same view again and again; next_html_token
 * removes what it has read from the front and gives nothing once the view is empty. Comments and
 * declarations are skipped, and a "<" that opens no complete tag comes out as text. Attribute
 * values have their entities decoded here, while text is passed on undecoded.
 */
#include "html_tokenizer.h"

#include "html.h"

namespace quenbar::document {

namespace {

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }

// Changes ASCII letters alone, so the bytes of UTF-8 characters stay intact.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

HtmlToken text_token(std::string_view text) {
    HtmlToken token;
    token.text = text;
    return token;
}

// Reads the tag that starts at `input` ("<" then an optional "/" and a letter).
// Gives the token and its length, or nothing when the input ends inside the tag.
std::optional<std::pair<HtmlToken, std::size_t>> read_tag(std::string_view input) {
    // The caller has already checked that a letter follows "<" or "</", so reading input[1] stays
    // in range.
    std::size_t i = 1;
    bool end_tag = input[i] == '/';
    if (end_tag) ++i;
    std::size_t name_start = i;
    while (i < input.size() && is_name_char(input[i])) ++i;

    HtmlToken token;
    token.kind = end_tag ? HtmlToken::Kind::end_tag : HtmlToken::Kind::start_tag;
    token.name = lowered(input.substr(name_start, i - name_start));

    // Each pass moves i forward or leaves: ">", "/" and "=" are dealt with first, so an attribute
    // name has at least one character.
    while (true) {
        while (i < input.size() && is_space(input[i])) ++i;
        if (i >= input.size()) return std::nullopt;
        char c = input[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/') {
            if (i + 1 < input.size() && input[i + 1] == '>') {
                token.self_closing = true;
                i += 2;
                break;
            }
            ++i;
            continue;
        }
        if (c == '=') {
            ++i;
            continue;
        }
        std::size_t attr_start = i;
        while (i < input.size() && !is_space(input[i]) && input[i] != '/' && input[i] != '=' && input[i] != '>') ++i;
        HtmlAttribute attribute{lowered(input.substr(attr_start, i - attr_start)), {}};
        std::size_t after_name = i;
        while (i < input.size() && is_space(input[i])) ++i;
        if (i < input.size() && input[i] == '=') {
            ++i;
            while (i < input.size() && is_space(input[i])) ++i;
            if (i >= input.size()) return std::nullopt;
            std::string_view raw;
            if (input[i] == '"' || input[i] == '\'') {
                // Looks for the same quote that opened the value, so title="it's > 1" is read
                // whole and its ">" does not end the tag.
                std::size_t close = input.find(input[i], i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                raw = input.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                // A slash belongs to an unquoted value: <a href=x/> gives "x/" and is not
                // self-closing.
                std::size_t value_start = i;
                while (i < input.size() && !is_space(input[i]) && input[i] != '>') ++i;
                raw = input.substr(value_start, i - value_start);
            }
            attribute.value = html::decode_entities(raw);
        } else {
            // No value: what follows the white space is read as the next attribute.
            i = after_name;
        }
        // An end tag's attributes are still read, so that a ">" inside quotes is passed over, and
        // then dropped.
        if (!end_tag) token.attributes.push_back(std::move(attribute));
    }
    return std::make_pair(std::move(token), i);
}

}  // namespace

// Names are stored in lower case, so ask in lower case. The first of duplicates wins. An attribute
// without a value gives a pointer to an empty string, a missing one gives null; the pointer lasts
// no longer than the token's attributes.
const std::string* HtmlToken::attribute(std::string_view attribute_name) const {
    for (const HtmlAttribute& a : attributes) {
        if (a.name == attribute_name) return &a.value;
    }
    return nullptr;
}

std::optional<HtmlToken> next_html_token(std::string_view& rest) {
    while (!rest.empty()) {
        if (rest[0] != '<') {
            std::size_t next = rest.find('<');
            std::string_view text = rest.substr(0, next);
            rest.remove_prefix(text.size());
            return text_token(text);
        }
        // Must come before the "<!" case, which would end a comment at the first ">" inside it. An
        // unclosed comment takes the rest of the input.
        if (rest.starts_with("<!--")) {
            std::size_t close = rest.find("-->", 4);
            rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 3);
            continue;
        }
        if (rest.starts_with("<!") || rest.starts_with("<?")) {
            std::size_t close = rest.find('>', 2);
            rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
            continue;
        }
        std::size_t letter = rest.size() > 1 && rest[1] == '/' ? 2 : 1;
        if (letter < rest.size() && is_letter(rest[letter])) {
            if (auto tag = read_tag(rest)) {
                rest.remove_prefix(tag->second);
                return std::move(tag->first);
            }
        }
        // Removing one character keeps the loop moving. The text "a < b" therefore arrives as
        // three tokens, "a ", "<" and " b", and callers must join neighbours themselves.
        std::string_view lone = rest.substr(0, 1);
        rest.remove_prefix(1);
        return text_token(lone);
    }
    return std::nullopt;
}

}  // namespace quenbar::document
