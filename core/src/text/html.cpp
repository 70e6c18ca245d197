/*
 * Reads HTML fragments into styled blocks in one forward pass, without building a tree, and
 * converts between plain text and character references. read() cuts the input at each "<": text
 * goes to append_text, which gathers it in pieces_, and tags go to tag(), which changes the style
 * depths or calls end_paragraph to turn the pieces into a block. Source order matters, since a
 * piece takes its styles from the depths at that moment. While skip_name_ is set, text is dropped
 * and tags of other names have no effect.
 */
#include "text/html.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "shared/text_helpers.h"

namespace quenbar::html {

namespace {

// Counts the characters after the "&" including the ";", so a name can have at most 11; a longer
// one stays in the text as typed.
constexpr std::size_t kMaxReferenceLength = 12;

// Sorted by name, for the binary search.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kNamedEntities{{
    {"amp", "&"},
    {"apos", "'"},
    {"copy", "\u00A9"},
    {"eacute", "\u00E9"},
    {"egrave", "\u00E8"},
    {"gt", ">"},
    {"hellip", "\u2026"},
    {"ldquo", "\u201C"},
    {"lsquo", "\u2018"},
    {"lt", "<"},
    {"mdash", "\u2014"},
    {"nbsp", "\u00A0"},
    {"ndash", "\u2013"},
    {"quot", "\""},
    {"rdquo", "\u201D"},
    {"rsquo", "\u2019"},
}};
// An entity added out of order stops the build here; otherwise lower_bound could miss names that
// are in the table.
static_assert(std::is_sorted(kNamedEntities.begin(), kNamedEntities.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

std::optional<std::string_view> named_entity(std::string_view name) {
    auto it = std::lower_bound(kNamedEntities.begin(), kNamedEntities.end(), name,
                               [](const auto& entity, std::string_view n) { return entity.first < n; });
    if (it == kNamedEntities.end() || it->first != name) return std::nullopt;
    return it->second;
}

std::optional<char32_t> numeric_reference(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    std::string_view digits = name.substr(1);
    int base = 10;
    if (digits[0] == 'x' || digits[0] == 'X') {
        base = 16;
        digits.remove_prefix(1);
    }
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * base + d;
        // Checking at every digit keeps value small enough that the next multiplication cannot
        // overflow, however many digits follow.
        if (value > UINT32_MAX) return std::nullopt;
    }
    // Zero, surrogates and values past the last code point name no character; append_decoded then
    // leaves the reference as typed.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
           c == '_';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The styled paragraph being gathered while a fragment is read.
class FragmentReader {
public:
    explicit FragmentReader(bool line_breaks) : line_breaks_(line_breaks) {}

    // Good for one call per object: dead_ends_ holds positions in this html, and result_ is moved
    // out at the end.
    std::vector<blocks::StyledBlock> read(std::string_view html) {
        std::size_t pos = 0;
        while (true) {
            std::size_t open = html.find('<', pos);
            if (open == std::string_view::npos) {
                append_text(html.substr(pos));
                end_paragraph();
                return std::move(result_);
            }
            append_text(html.substr(pos, open - pos));
            if (html.substr(open).starts_with("<!--")) {
                std::size_t close = html.find("-->", open + 4);
                if (close == std::string_view::npos) {
                    // An unclosed comment swallows the rest of the input, but the text before it
                    // is kept.
                    end_paragraph();
                    return std::move(result_);
                }
                pos = close + 3;
                continue;
            }
            std::optional<std::size_t> close = tag_end(html, open + 1);
            if (!close) {
                // In "a < b" no ">" follows, so the sign is text and reading goes on right after
                // it.
                append_text("<");
                pos = open + 1;
                continue;
            }
            tag(html.substr(open + 1, *close - open - 1));
            pos = *close + 1;
        }
    }

private:
    // The ">" that closes a tag, quotes respected; nothing when an unquoted "<" or
    // the end of the input comes first. Positions already found to lead nowhere are
    // remembered per quoting state, which keeps text full of broken tags linear.
    std::optional<std::size_t> tag_end(std::string_view html, std::size_t from) {
        visited_.clear();
        char quote = 0;
        for (std::size_t i = from; i < html.size(); ++i) {
            // One bit per quoting state: 1 unquoted, 2 in double quotes, 4 in single quotes.
            // Whether a closing ">" can still be reached depends on the position and this state
            // alone, so a failed pair need not be tried again.
            uint8_t state = quote == 0 ? 1 : quote == '"' ? 2 : 4;
            if (i < dead_ends_.size() && (dead_ends_[i] & state) != 0) break;
            visited_.emplace_back(i, state);
            char c = html[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return i;
            } else if (c == '<') {
                break;
            }
        }
        if (dead_ends_.empty()) dead_ends_.resize(html.size(), 0);
        for (auto [i, state] : visited_) dead_ends_[i] |= state;
        return std::nullopt;
    }

    void tag(std::string_view content) {
        if (!content.empty() && (content[0] == '!' || content[0] == '?')) return;
        bool end = !content.empty() && content[0] == '/';
        std::size_t i = 0;
        while (i < content.size() && content[i] == '/') ++i;
        std::string name;
        while (i < content.size() && is_name_char(content[i])) name += lower(content[i++]);
        if (name.empty()) {
            // With no name after the sign, as in "a < b > c", the whole span is text and goes back
            // as written.
            append_text("<" + std::string(content) + ">");
            return;
        }
        bool self_closing = text_helpers::trim_white_space_end(content).ends_with("/");

        if (!skip_name_.empty()) {
            // Only tags with the skipped name are counted, so a template nested in a template does
            // not end the skip early.
            if (name == skip_name_) {
                if (end) {
                    if (--skip_depth_ == 0) skip_name_.clear();
                } else if (!self_closing) {
                    ++skip_depth_;
                }
            }
            return;
        }

        static constexpr std::array<std::string_view, 9> kParagraphTags{
            "p", "li", "dd", "dt", "div", "pre", "section", "article", "blockquote"};
        bool paragraph_tag = false;
        for (std::string_view t : kParagraphTags) paragraph_tag = paragraph_tag || name == t;
        bool heading_tag = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';

        if (paragraph_tag || heading_tag) {
            // Opening and closing tags both end the paragraph; nested ones add no empty blocks,
            // because end_paragraph drops a paragraph without text. It also clears the pending
            // level, so a heading sets its own afterwards.
            end_paragraph();
            if (!end && !self_closing && heading_tag) {
                pending_level_ = static_cast<uint8_t>(std::min(name[1] - '0', 3));
            }
        } else if (name == "hr") {
            // Ended first so that the text before the rule stands ahead of the scene break in
            // result_.
            end_paragraph();
            result_.push_back({{}, blocks::StyledBlock::Kind::sceneBreak, 1});
        } else if (name == "br") {
            if (!end && line_breaks_) {
                pieces_.push_back({"\n", italic_depth_ > 0, bold_depth_ > 0});
                started_ = true;
            } else {
                // The level is carried over the break: an h2 holding "One", a br and "Two" gives
                // two level 2 headings.
                uint8_t level = pending_level_;
                end_paragraph();
                pending_level_ = level;
            }
        } else if (self_closing) {
            // Comes after hr and br, which count even when self-closed. A self-closed i or script
            // has no end tag to come, so it must not raise a depth or start a skip.
            return;
        } else if (name == "i" || name == "em" || name == "dfn" || name == "cite") {
            // Holding the depth at zero keeps a stray closing tag from cancelling a later opening
            // one.
            italic_depth_ = end ? std::max(italic_depth_ - 1, 0) : italic_depth_ + 1;
        } else if (name == "b" || name == "strong") {
            bold_depth_ = end ? std::max(bold_depth_ - 1, 0) : bold_depth_ + 1;
        } else if (!end && (name == "head" || name == "style" || name == "title" || name == "script" ||
                            name == "noscript" || name == "template")) {
            skip_name_ = name;
            skip_depth_ = 1;
        }
    }

    void append_text(std::string_view raw) {
        if (!skip_name_.empty() || raw.empty()) return;
        // Decoded after the tags are cut out, so "&lt;" cannot start one, and before white space
        // is folded, so "&#9;" folds like a typed tab.
        std::string decoded = decode_entities(raw);
        std::string text;
        bool in_space = false;
        bool only_space = true;
        for (std::size_t pos = 0; pos < decoded.size();) {
            char32_t c = text_helpers::next_char(decoded, pos);
            // No-break spaces are kept one for one instead of being folded.
            if (c != 0xA0 && text_helpers::is_white_space(c)) {
                if (!in_space) text += ' ';
                in_space = true;
                continue;
            }
            in_space = false;
            if (!text_helpers::is_white_space(c)) only_space = false;
            text_helpers::append_utf8(text, c);
        }
        if (text.empty()) return;
        // White space ahead of a paragraph's first text is dropped; later on it may be the only
        // gap between two styled words.
        if (!started_ && only_space) return;
        started_ = true;
        pieces_.push_back({std::move(text), italic_depth_ > 0, bold_depth_ > 0});
    }

    void end_paragraph() {
        std::vector<blocks::StyledRun> pieces = std::move(pieces_);
        pieces_.clear();
        started_ = false;
        // Taken and cleared before the early returns, so an empty heading cannot pass its level on
        // to the next paragraph.
        uint8_t level = pending_level_;
        pending_level_ = 0;
        if (pieces.empty()) return;
        pieces.front().text = std::string(text_helpers::trim_white_space_start(pieces.front().text));
        pieces.back().text.resize(text_helpers::trim_white_space_end(pieces.back().text).size());
        std::string joined;
        for (const auto& piece : pieces) joined += piece.text;
        if (text_helpers::trim_white_space(joined).empty()) return;
        // Tested first, so a heading whose text looks like a scene break stays a heading.
        if (level > 0) {
            result_.push_back({blocks::merge_runs(std::move(pieces)), blocks::StyledBlock::Kind::heading, level});
        } else if (blocks::is_scene_break(joined)) {
            result_.push_back({{}, blocks::StyledBlock::Kind::sceneBreak, 1});
        } else {
            result_.push_back({blocks::merge_runs(std::move(pieces)), blocks::StyledBlock::Kind::paragraph, 1});
        }
    }

    bool line_breaks_;
    std::vector<blocks::StyledBlock> result_;
    std::vector<blocks::StyledRun> pieces_;
    bool started_ = false;
    uint8_t pending_level_ = 0;  // 0: an ordinary paragraph
    // The depths outlive end_paragraph, so emphasis opened around several paragraphs styles each
    // of them.
    int italic_depth_ = 0;
    int bold_depth_ = 0;
    std::string skip_name_;
    int skip_depth_ = 0;
    std::vector<uint8_t> dead_ends_;
    std::vector<std::pair<std::size_t, uint8_t>> visited_;
};

}  // namespace

// Goes forward once and never rereads its output: "&amp;lt;" gives "&lt;", not "<".
void append_decoded(std::string& out, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) break;
        out.append(text.substr(pos, amp - pos));
        pos = amp + 1;
        // Only a ";" close enough can end a reference; nothing further needs reading.
        std::size_t semicolon = text.substr(0, amp + kMaxReferenceLength + 1).find(';', amp + 1);
        if (semicolon != std::string_view::npos) {
            std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
            if (auto c = numeric_reference(name)) {
                text_helpers::append_utf8(out, *c);
                pos = semicolon + 1;
                continue;
            }
            if (auto character = named_entity(name)) {
                out.append(*character);
                pos = semicolon + 1;
                continue;
            }
        }
        // Only the "&" is passed over, so a reference further on is still found: "& &amp;" gives
        // "& &".
        out += '&';
    }
    out.append(text.substr(pos));
}

std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_decoded(out, text);
    return out;
}

// Quotes stay as they are, so the result suits text between tags, not an attribute value.
std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<blocks::StyledBlock> fragment_blocks(std::string_view html, bool line_breaks) {
    return FragmentReader(line_breaks).read(html);
}

}  // namespace quenbar::html
