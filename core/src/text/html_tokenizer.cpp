/*
 * Reads HTML from the front, one token for each call of next_html_token. Text runs up to the next
 * "<", comments and declarations are skipped, and a "<" before a letter goes to TagReader, which
 * returns the token together with the position after it. A tag that runs off the end yields only
 * its "<" as text, and reading resumes right behind it. What such a failed scan learned stays in
 * the tokenizer's dead_ends_ and shortens the scans of later calls.
 */
#include "text/html_tokenizer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "text/html.h"

namespace quenbar::document {

namespace {

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// The token holds a view, not a copy, so the input must outlive it.
HtmlToken text_token(std::string_view text) {
    HtmlToken token;
    token.text = text;
    return token;
}

// Where the attribute scanner stands; what follows a position depends only on it.
enum State : uint8_t {
    // One bit for each state, so that a single byte of dead_ends_ holds a set of them: 0x05 says
    // that both between and after_name lead off the end from that position.
    between = 1 << 0,
    in_name = 1 << 1,
    after_name = 1 << 2,
    after_equals = 1 << 3,
    in_double = 1 << 4,
    in_single = 1 << 5,
    in_unquoted = 1 << 6,
};

class TagReader {
public:
    TagReader(std::string_view input, std::size_t start, std::vector<uint8_t>& dead_ends)
        : input_(input), start_(start), dead_ends_(dead_ends) {}

    // The tag starting at `start_` ("<", an optional "/", a letter) and the position
    // after it, or nothing when the input ends inside it.
    std::optional<std::pair<HtmlToken, std::size_t>> read() {
        if (auto tag = scan()) return tag;
        // Only a tag that is given up pays for noting its path: the same scan again,
        // this time remembering every place and state it passed.
        recording_ = true;
        // The result is dropped. The table has not changed since the first scan, so this one takes
        // the same path and stops at the same place.
        scan();
        // Allocated at the first failure only, one byte for each input position; input whose tags
        // all close never pays for it.
        if (dead_ends_.empty()) dead_ends_.resize(input_.size(), 0);
        for (auto [i, state] : visited_) dead_ends_[i] |= state;
        return std::nullopt;
    }

private:
    std::optional<std::pair<HtmlToken, std::size_t>> scan() {
        std::size_t i = start_ + 1;
        // In range because the caller has already seen a letter behind the "<" or "</".
        bool end_tag = input_[i] == '/';
        if (end_tag) ++i;
        std::size_t name_start = i;
        while (i < input_.size() && is_name_char(input_[i])) ++i;

        HtmlToken token;
        token.kind = end_tag ? HtmlToken::Kind::end_tag : HtmlToken::Kind::start_tag;
        token.name = lowered(input_.substr(name_start, i - name_start));
        token.tag = html_tag(token.name);

        while (true) {
            if (!skip_spaces(i, between)) return give_up();
            char c = input_[i];
            if (c == '>') {
                ++i;
                break;
            }
            // "/" right before ">" closes the tag as self-closing; elsewhere it only separates, so
            // "<a/b>" has an attribute "b".
            if (c == '/') {
                if (i + 1 < input_.size() && input_[i + 1] == '>') {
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
            // Takes at least one character, since white space, "/", "=" and ">" were handled
            // above. So the outer loop moves forward and no attribute name is empty.
            while (i < input_.size() && !is_space(input_[i]) && input_[i] != '/' && input_[i] != '=' &&
                   input_[i] != '>') {
                if (!visit(i, in_name)) return give_up();
                ++i;
            }
            HtmlAttribute attribute{lowered(input_.substr(attr_start, i - attr_start)), {}};
            std::size_t name_end = i;
            // A state apart from between, because "=" differs here: in "a =b" it brings the value
            // of "a", while in between it is skipped.
            if (!skip_spaces(i, after_name)) return give_up();
            if (input_[i] == '=') {
                ++i;
                if (!skip_spaces(i, after_equals)) return give_up();
                std::string_view raw;
                if (input_[i] == '"' || input_[i] == '\'') {
                    char quote = input_[i];
                    State state = quote == '"' ? in_double : in_single;
                    std::size_t value_start = ++i;
                    // Only the same quote ends the value, so the ">" in title="a>b" does not end
                    // the tag.
                    while (i < input_.size() && input_[i] != quote) {
                        if (!visit(i, state)) return give_up();
                        ++i;
                    }
                    if (i >= input_.size()) return give_up();
                    raw = input_.substr(value_start, i - value_start);
                    ++i;
                } else {
                    std::size_t value_start = i;
                    // "/" belongs to an unquoted value: "<a href=x/>" gives "x/" and is not
                    // self-closing. With "href=>" the value is empty.
                    while (i < input_.size() && !is_space(input_[i]) && input_[i] != '>') {
                        if (!visit(i, in_unquoted)) return give_up();
                        ++i;
                    }
                    raw = input_.substr(value_start, i - value_start);
                }
                html::append_decoded(attribute.value, raw);
            } else {
                // No value: what follows the white space is the next attribute.
                i = name_end;
            }
            // An end tag's attributes are still scanned, because a quoted ">" must not end it, but
            // they are not kept. Duplicates on a start tag are kept in order.
            if (!end_tag) token.attributes.push_back(std::move(attribute));
        }
        return std::make_pair(std::move(token), i);
    }

    // Skips white space in the given state; false when the input ends or a known
    // dead end is reached.
    bool skip_spaces(std::size_t& i, State state) {
        while (true) {
            // The visit comes before the white space test, so the position where the skipping
            // stops is noted too.
            if (i >= input_.size() || !visit(i, state)) return false;
            if (!is_space(input_[i])) return true;
            ++i;
        }
    }

    // False when a tag is known to run off the end from this position and state. In "<a <b <c" the
    // first tag fails and notes between at position 5, the space after "b"; the tag at 3 reaches
    // that position in the same state and is given up there, without reading on. The size test
    // also covers the table while it is still empty.
    bool visit(std::size_t i, State state) {
        if (i < dead_ends_.size() && (dead_ends_[i] & state) != 0) return false;
        if (recording_) visited_.emplace_back(i, state);
        return true;
    }

    static std::nullopt_t give_up() { return std::nullopt; }

    std::string_view input_;
    std::size_t start_;
    std::vector<uint8_t>& dead_ends_;
    bool recording_ = false;
    std::vector<std::pair<std::size_t, State>> visited_;
};

// Sorted by name, for the binary search.
constexpr std::array<std::pair<std::string_view, HtmlTag>, 54> kTags{{
    {"a", HtmlTag::a},
    {"address", HtmlTag::address},
    {"article", HtmlTag::article},
    {"aside", HtmlTag::aside},
    {"b", HtmlTag::b},
    {"blockquote", HtmlTag::blockquote},
    {"body", HtmlTag::body},
    {"br", HtmlTag::br},
    {"caption", HtmlTag::caption},
    {"code", HtmlTag::code},
    {"dd", HtmlTag::dd},
    {"del", HtmlTag::del},
    {"details", HtmlTag::details},
    {"div", HtmlTag::div},
    {"dl", HtmlTag::dl},
    {"dt", HtmlTag::dt},
    {"em", HtmlTag::em},
    {"figcaption", HtmlTag::figcaption},
    {"figure", HtmlTag::figure},
    {"footer", HtmlTag::footer},
    {"h1", HtmlTag::h1},
    {"h2", HtmlTag::h2},
    {"h3", HtmlTag::h3},
    {"h4", HtmlTag::h4},
    {"h5", HtmlTag::h5},
    {"h6", HtmlTag::h6},
    {"head", HtmlTag::head},
    {"header", HtmlTag::header},
    {"hr", HtmlTag::hr},
    {"html", HtmlTag::html},
    {"i", HtmlTag::i},
    {"li", HtmlTag::li},
    {"main", HtmlTag::main},
    {"mark", HtmlTag::mark},
    {"nav", HtmlTag::nav},
    {"noscript", HtmlTag::noscript},
    {"ol", HtmlTag::ol},
    {"p", HtmlTag::p},
    {"pre", HtmlTag::pre},
    {"s", HtmlTag::s},
    {"script", HtmlTag::script},
    {"section", HtmlTag::section},
    {"strike", HtmlTag::strike},
    {"strong", HtmlTag::strong},
    {"style", HtmlTag::style},
    {"summary", HtmlTag::summary},
    {"table", HtmlTag::table},
    {"td", HtmlTag::td},
    {"template", HtmlTag::template_},
    {"th", HtmlTag::th},
    {"title", HtmlTag::title},
    {"tr", HtmlTag::tr},
    {"u", HtmlTag::u},
    {"ul", HtmlTag::ul},
}};
// An entry out of order could be missed by the binary search, so it stops the build.
static_assert(std::is_sorted(kTags.begin(), kTags.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
// `other` is 0 and `ul` the last value, so `ul` equals the number of named tags. A new tag must go
// before `ul` in the enum, and this fails until the table has it too.
static_assert(kTags.size() == static_cast<std::size_t>(HtmlTag::ul));

}  // namespace

HtmlTag html_tag(std::string_view name) {
    // The comparison below reads n[0], which an empty name does not have.
    if (name.empty()) return HtmlTag::other;
    // Most steps of the search are settled by the first letter, without a memcmp.
    auto it = std::lower_bound(kTags.begin(), kTags.end(), name, [](const auto& entry, std::string_view n) {
        return entry.first[0] != n[0] ? entry.first[0] < n[0] : entry.first < n;
    });
    // The search yields the first entry not less than the name, which need not be equal: "abc"
    // lands on "address" and becomes `other`.
    return it != kTags.end() && it->first == name ? it->second : HtmlTag::other;
}

// Names are compared exactly, so ask in lower case. The pointer leads into this token's attributes
// and is valid only while they stay unchanged.
const std::string* HtmlToken::attribute(std::string_view attribute_name) const {
    for (const HtmlAttribute& a : attributes) {
        if (a.name == attribute_name) return &a.value;
    }
    return nullptr;
}

std::optional<HtmlToken> next_html_token(HtmlTokenizer& state) {
    std::string_view& rest = state.rest_;
    while (!rest.empty()) {
        if (rest[0] != '<') {
            std::size_t next = rest.find('<');
            std::string_view text = rest.substr(0, next);
            rest.remove_prefix(text.size());
            return text_token(text);
        }
        // Must precede the "<!" case, which would end a comment at its first ">". The search
        // starts behind the opening dashes, so "<!-->" does not close itself. An unclosed comment
        // swallows the rest of the input.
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
            // rest_ is a suffix of input_, so the difference in length is the position. TagReader
            // needs positions in the whole input because dead_ends_ is indexed by them.
            std::size_t start = state.input_.size() - rest.size();
            if (auto tag = TagReader(state.input_, start, state.dead_ends_).read()) {
                rest = state.input_.substr(tag->second);
                return std::move(tag->first);
            }
        }
        // Just the one character, so that what follows is read afresh: "a < b" comes out as "a ",
        // "<" and " b".
        std::string_view lone = rest.substr(0, 1);
        rest.remove_prefix(1);
        return text_token(lone);
    }
    return std::nullopt;
}

}  // namespace quenbar::document
