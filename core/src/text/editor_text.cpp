/*
 * Turns chapter HTML into plain text with light Markdown marks, reads heading lines and inline
 * emphasis, and counts words. chapter_text takes the blocks of html::fragment_blocks and hands
 * their runs to write_emphasis, which keeps white space from standing just inside the markers, the
 * condition read_emphasis sets for a marker to open or close. The backslashes written before "*",
 * "\" and a leading "#" are among those read_emphasis takes off again. The functions keep no state
 * between calls.
 */
#include "text/editor_text.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "text/html.h"
#include "shared/text_helpers.h"
#include "text/word_break.h"

namespace quenbar::editor_text {

namespace {

using blocks::StyledRun;
using text_helpers::is_white_space;

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) out += text_helpers::next_char(text, pos);
    return out;
}

bool is_alphanumeric(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// A run of one to three equal markers, positioned in code points. An opener gives up markers from
// its right end and a closer from its left, so pos moves only for a closer.
struct Delimiter {
    std::size_t pos;
    std::size_t remaining;
    char32_t character;
    bool can_open;
    bool can_close;
};

// Words of an ASCII text without the segmentation tables; the same words as the
// general rule, which only joins letters, digits and "_", and a middle sign between
// two letters or two digits.
uint64_t count_ascii_words(std::string_view text) {
    auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    auto is_word = [&](char c) { return is_alpha(c) || is_digit(c) || c == '_'; };
    uint64_t words = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!is_word(text[i])) {
            ++i;
            continue;
        }
        bool has_alnum = false;
        while (i < text.size()) {
            char c = text[i];
            if (is_word(c)) {
                has_alnum = has_alnum || c != '_';
                ++i;
                continue;
            }
            if (i + 1 < text.size()) {
                // The outer loop stops only at a word character, so i is at least 1 here. "3.14"
                // and "don't" stay single words, while "a..b" is two because neither full stop has
                // a letter on both sides.
                char before = text[i - 1];
                char after = text[i + 1];
                bool letters = is_alpha(before) && is_alpha(after) && (c == ':' || c == '.' || c == '\'');
                bool digits = is_digit(before) && is_digit(after) && (c == ',' || c == '.' || c == ';' || c == '\'');
                if (letters || digits) {
                    ++i;
                    continue;
                }
            }
            break;
        }
        if (has_alnum) ++words;
    }
    return words;
}

}  // namespace

std::optional<HeadingLine> heading_line(std::string_view line) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes == 0 || hashes > 6 || hashes == line.size()) return std::nullopt;
    if (line[hashes] != ' ' && line[hashes] != '\t') return std::nullopt;
    std::string_view title = text_helpers::trim_white_space(line.substr(hashes));
    while (!title.empty() && title.back() == '#') title.remove_suffix(1);
    title = text_helpers::trim_white_space_end(title);
    if (title.empty()) return std::nullopt;
    // Levels four to six fold into three: "##### Coda ##" gives level 3 and "Coda".
    return HeadingLine{static_cast<uint8_t>(std::min<std::size_t>(hashes, 3)), std::string(title)};
}

// Works in three passes: collect the marker runs, pair closers with openers while noting where
// each style starts and ends, then build the styled runs from the characters that remain.
std::vector<StyledRun> read_emphasis(std::string_view text, bool underscores) {
    std::u32string chars = decode(text);
    std::size_t n = chars.size();
    if (n == 0) return {};

    std::vector<bool> escaped(n, false);
    std::vector<Delimiter> delimiters;
    for (std::size_t j = 0; j < n;) {
        char32_t c = chars[j];
        if (c == '\\' && j + 1 < n &&
            (chars[j + 1] == '#' || chars[j + 1] == '*' || chars[j + 1] == '\\' || chars[j + 1] == '_')) {
            // Only the escaped character is flagged; its backslash is left out in the last pass.
            // Jumping over both makes "\\*" an escaped backslash followed by a live marker.
            escaped[j + 1] = true;
            j += 2;
            continue;
        }
        if (c == '*' || (c == '_' && underscores)) {
            std::size_t length = 1;
            while (j + length < n && chars[j + length] == c) ++length;
            bool has_prev = j > 0;
            bool has_next = j + length < n;
            char32_t prev = has_prev ? chars[j - 1] : 0;
            char32_t next = has_next ? chars[j + length] : 0;
            bool can_open;
            bool can_close;
            if (c == '*') {
                // A marker opens only against text on its right and closes only against text on
                // its left, so the star in "2 * 3" stays literal.
                can_open = has_next && !is_white_space(next);
                can_close = has_prev && !is_white_space(prev);
            } else {
                // Underscores inside a word do neither, as in "snake_case"; "*" has no such limit,
                // so "un*like*ly" works.
                can_open = has_next && !is_white_space(next) && !(has_prev && is_alphanumeric(prev));
                can_close = has_prev && !is_white_space(prev) && !(has_next && is_alphanumeric(next));
            }
            // A run of four or more stays in the text as typed.
            if (length <= 3 && (can_open || can_close)) delimiters.push_back({j, length, c, can_open, can_close});
            j += length;
            continue;
        }
        ++j;
    }

    // Difference arrays: +1 where a style starts and -1 where it ends, so a running sum gives the
    // depth at each character.
    std::vector<int> italic_delta(n + 1, 0);
    std::vector<int> bold_delta(n + 1, 0);
    std::vector<bool> removed(n, false);
    std::vector<Delimiter> openers;
    for (Delimiter d : delimiters) {
        if (d.can_close) {
            // One closer can end several openers: in "*a **b***" the closing three first pair with
            // the two before "b" for bold, then the one left pairs with the first star for italic.
            while (d.remaining > 0) {
                auto found = std::find_if(openers.rbegin(), openers.rend(),
                                          [&](const Delimiter& o) { return o.character == d.character; });
                if (found == openers.rend()) break;
                // base() points just past the opener found, so this drops the unmatched openers
                // after it, whose markers stay in the text, and makes it the last element.
                // Otherwise pairs could overlap.
                openers.erase(found.base(), openers.end());
                Delimiter& o = openers.back();
                std::size_t count = std::min(o.remaining, d.remaining);
                // The opener's markers nearest the text go first. In "***a* b**" the first closer
                // takes index 2 for italic and leaves indexes 0 and 1 for the bold pair that ends
                // at 7.
                std::size_t start = o.pos + o.remaining - count;
                if (count != 2) {
                    ++italic_delta[start + count];
                    --italic_delta[d.pos];
                }
                if (count >= 2) {
                    ++bold_delta[start + count];
                    --bold_delta[d.pos];
                }
                for (std::size_t k = 0; k < count; ++k) removed[start + k] = removed[d.pos + k] = true;
                if (d.remaining < o.remaining) {
                    o.remaining -= count;
                } else {
                    openers.pop_back();
                }
                d.pos += count;
                d.remaining -= count;
            }
        }
        // A run that can do both closes first; whatever is left may open.
        if (d.remaining > 0 && d.can_open) openers.push_back(d);
    }

    std::vector<StyledRun> runs;
    int italic = 0;
    int bold = 0;
    for (std::size_t k = 0; k < n; ++k) {
        italic += italic_delta[k];
        bold += bold_delta[k];
        if (removed[k]) continue;
        if (chars[k] == '\\' && k + 1 < n && escaped[k + 1]) continue;
        bool is_italic = italic > 0;
        bool is_bold = bold > 0;
        if (runs.empty() || runs.back().italic != is_italic || runs.back().bold != is_bold) {
            runs.push_back({"", is_italic, is_bold});
        }
        text_helpers::append_utf8(runs.back().text, chars[k]);
    }
    return runs;
}

void escape_emphasis(std::string& output, std::string_view piece) {
    for (char c : piece) {
        if (c == '*' || c == '\\') output += '\\';
        output += c;
    }
}

void close_emphasis(std::string& output, bool italic, bool bold) {
    std::size_t kept = text_helpers::trim_white_space_end(output).size();
    std::string trailing = output.substr(kept);
    output.resize(kept);
    // write_emphasis opens bold before italic, so italic has to close before bold.
    if (italic) output += '*';
    if (bold) output += "**";
    output += trailing;
}

std::string write_emphasis(const std::vector<StyledRun>& runs) {
    std::string out;
    bool italic_open = false;
    bool bold_open = false;
    for (const StyledRun& run : runs) {
        // A white run neither opens nor closes anything, since markers around bare white space
        // would not be read back; open emphasis simply runs across it.
        if (text_helpers::trim_white_space(run.text).empty()) {
            escape_emphasis(out, run.text);
            continue;
        }
        // Italic sits inside bold, so a change of bold closes italic too; italic_opens below
        // starts it again if the run still has it.
        bool italic_closes = italic_open && (!run.italic || run.bold != bold_open);
        bool bold_closes = bold_open && !run.bold;
        if (italic_closes || bold_closes) {
            close_emphasis(out, italic_closes, bold_closes);
            italic_open = italic_open && !italic_closes;
            bold_open = bold_open && !bold_closes;
        }
        bool bold_opens = run.bold && !bold_open;
        bool italic_opens = run.italic && !italic_open;
        if (bold_opens || italic_opens) {
            std::string_view rest = text_helpers::trim_white_space_start(run.text);
            // Leading white space goes out ahead of the markers, as an opener needs text right
            // after it: a bold " x" becomes " **x**".
            escape_emphasis(out, std::string_view(run.text).substr(0, run.text.size() - rest.size()));
            if (bold_opens) out += "**";
            if (italic_opens) out += '*';
            escape_emphasis(out, rest);
            bold_open = bold_open || bold_opens;
            italic_open = italic_open || italic_opens;
        } else {
            escape_emphasis(out, run.text);
        }
    }
    close_emphasis(out, italic_open, bold_open);
    return out;
}

std::string chapter_text(std::string_view html) {
    std::string out;
    bool first = true;
    for (const blocks::StyledBlock& block : html::fragment_blocks(html, false)) {
        if (!first) out += "\n\n";
        first = false;
        switch (block.kind) {
        case blocks::StyledBlock::Kind::heading:
            out += std::string(block.level, '#') + " " + write_emphasis(block.runs);
            break;
        case blocks::StyledBlock::Kind::paragraph: {
            std::string text = write_emphasis(block.runs);
            // Without the backslash, heading_line would take a paragraph such as "# 9 lives" for a
            // heading.
            if (text.starts_with('#')) out += '\\';
            out += text;
            break;
        }
        case blocks::StyledBlock::Kind::sceneBreak: out += "* * *"; break;
        }
    }
    return out;
}

uint64_t count_text_words(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return count_ascii_words(text);
    }
    return word_break::count_words(text);
}

uint64_t count_words(const std::vector<blocks::StyledBlock>& blocks) {
    uint64_t words = 0;
    for (const blocks::StyledBlock& block : blocks) {
        std::string joined;
        // Joined first so that a word split by styling, "un" plus "likely", counts once.
        for (const StyledRun& run : block.runs) joined += run.text;
        words += count_text_words(joined);
    }
    return words;
}

std::string collapse_whitespace(std::string_view text) {
    std::string out;
    bool pending_space = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t c = text_helpers::next_char(text, pos);
        if (is_white_space(c)) {
            // White space only sets a flag, and only once there is output; the space is written
            // ahead of the next visible character, so neither end gets one.
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out += ' ';
        pending_space = false;
        out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace quenbar::editor_text

namespace quenbar::help {

std::string percent_encode_byte(unsigned char byte) {
    bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                      std::string_view("-_.!~*'()").find(static_cast<char>(byte)) != std::string_view::npos;
    if (unreserved) return std::string(1, static_cast<char>(byte));
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The high four bits come first: 0xE9 gives "%E9". The unsigned parameter keeps both table
    // indexes from 0 to 15.
    return {'%', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace quenbar::help
