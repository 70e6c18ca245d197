// The chapter HTML writer: the exact counterpart of the reader.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text/document.h"
#include "shared/text_helpers.h"

namespace quenbar::document {

namespace {

// Escapes text for a double-quoted attribute, where angle brackets may stay as they are. The bytes
// C2 A0 are a no-break space in UTF-8 and are replaced as a pair.
void append_attribute(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            out += "&quot;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else {
            out += c;
        }
    }
}

// The first byte at or after `from` that text escaping or newline handling may have
// to act on, or the size. Chapter text is mostly plain, so it is scanned 32 bytes at
// a time; the test also stops at the other control characters from 0x08 to 0x0F
// (tab among them), which the caller writes unchanged.
std::size_t next_special(std::string_view text, std::size_t from) {
    using Bytes = uint8_t __attribute__((vector_size(16)));
    auto hits = [&](std::size_t at) {
        Bytes chunk;
        // Copied rather than cast, as the text has no guaranteed alignment.
        std::memcpy(&chunk, text.data() + at, sizeof chunk);
        // Each comparison sets a matching byte to all ones. Setting bit 1 turns "<" (0x3C) into
        // ">" (0x3E), so one test covers both; setting the low three bits maps 0x08 to 0x0F, line
        // feed and CR included, onto 0x0F. 0xC2 may begin a no-break space.
        return (chunk == '&') | ((chunk | 2) == '>') | ((chunk | 7) == 0x0F) | (chunk == 0xC2);
    };
    std::size_t i = from;
    for (; i + 32 <= text.size(); i += 32) {
        auto any = hits(i) | hits(i + 16);
        uint64_t halves[2];
        std::memcpy(halves, &any, sizeof halves);
        // Only tells that one of the 32 bytes matches. Leaving i unmoved lets the next loop find
        // the exact place.
        if ((halves[0] | halves[1]) != 0) break;
    }
    for (; i + 16 <= text.size(); i += 16) {
        auto found = hits(i);
        uint64_t halves[2];
        std::memcpy(halves, &found, sizeof halves);
        // With the lowest byte first, the zero bits below the first match give its position: a
        // match at byte 5 has 40 zero bits, and 40 / 8 is 5.
        if (halves[0] != 0) return i + static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
        if (halves[1] != 0) return i + 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
    }
    // The last bytes, fewer than 16, are tested singly, since a full load would read past the end.
    for (; i < text.size(); ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c == '&' || (c | 2) == '>' || (c | 7) == 0x0F || c == 0xC2) return i;
    }
    return i;
}

// Plain stretches go out in one append each. CR LF and a lone CR are line feeds.
void write_text(std::string& out, std::string_view text, bool code) {
    // start is the first byte not yet written. For "a", CR, LF, "b" the scan stops at 1 and writes
    // "a", the CR case also takes the LF, one break goes out, and start moves to 3 for the final
    // "b".
    std::size_t start = 0;
    for (std::size_t i = next_special(text, 0); i < text.size(); i = next_special(text, start)) {
        out.append(text.data() + start, i - start);
        char c = text[i++];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r':
            // Takes the LF of a pair along, so that CR LF gives one line break and not two.
            if (i < text.size() && text[i] == '\n') ++i;
            [[fallthrough]];
        case '\n': out += code ? "\n" : "<br>"; break;
        default:  // U+00A0, or a byte written as it is
            if (c == '\xC2' && i < text.size() && text[i] == '\xA0') {
                out += "&nbsp;";
                ++i;
            } else {
                out += c;
            }
        }
        start = i;
    }
    // Writes what follows the last special byte, or the whole text if there was none.
    out.append(text.data() + start, text.size() - start);
}

// No type, an empty one and "1" all mean default numbering, so they are made equal before being
// compared or written.
std::optional<std::string> normalized_list_type(const std::optional<std::string>& list_type) {
    if (!list_type || list_type->empty() || *list_type == "1") return std::nullopt;
    return list_type;
}

// Gives -1 for anything but a hex digit, which css_color uses as its validity test.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

double round_to(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;  // std::round takes halves away from zero
}

std::string shortest(double value) {
    // Also catches negative zero, which would otherwise be written with its sign.
    if (value == 0) return "0";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Converts a trimmed colour for the style attribute: hex with 3, 4, 6 or 8 digits becomes rgb or
// rgba, a word of ASCII letters is lowercased, and anything else is returned unchanged.
std::string css_color(std::string_view t) {
    if (t.starts_with('#')) {
        std::string_view digits = t.substr(1);
        bool hex = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
        std::size_t n = digits.size();
        if (!hex || (n != 3 && n != 4 && n != 6 && n != 8)) return std::string(t);
        int rgba[4] = {0, 0, 0, 255};
        int components = n == 3 || n == 6 ? 3 : 4;
        for (int i = 0; i < components; ++i) {
            // A single digit stands for a doubled one, and 17 * d equals 16 * d + d. So "#f80"
            // gives 255, 136, 0, and the pair "80" gives 16 * 8 + 0 = 128.
            rgba[i] = n <= 4 ? 17 * hex_value(digits[i]) : 16 * hex_value(digits[2 * i]) + hex_value(digits[2 * i + 1]);
        }
        std::string rgb = std::to_string(rgba[0]) + ", " + std::to_string(rgba[1]) + ", " + std::to_string(rgba[2]);
        int alpha = rgba[3];
        if (alpha == 255) return "rgb(" + rgb + ")";
        double a2 = round_to(alpha / 255.0, 2);
        // Two decimals are kept if they lead back to the same byte, otherwise three are used.
        // Alpha 128 rounds to 0.5, and 0.5 * 255 = 127.5 rounds back to 128, so 0.5 stays. Alpha
        // 127 also rounds to 0.5, which gives 128 again, so it becomes 0.498.
        double a = std::lround(a2 * 255) == alpha ? a2 : round_to(alpha / 255.0, 3);
        return "rgba(" + rgb + ", " + shortest(a) + ")";
    }
    if (!t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        })) {
        std::string lower(t);
        for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return lower;
    }
    return std::string(t);
}

void open_highlight(std::string& out, const std::optional<std::string>& color) {
    if (!color) {
        out += "<mark>";
        return;
    }
    std::string_view trimmed = text_helpers::trim_white_space(*color);
    // A semicolon or brace would end or break the style declaration, so such a colour is dropped
    // and the highlight is written without one, as for a blank colour.
    if (trimmed.empty() || color->find_first_of(";{}") != std::string::npos) {
        out += "<mark>";
        return;
    }
    out += "<mark data-color=\"";
    // Writes the colour untrimmed and unconverted, so that the reader, which prefers this
    // attribute, gives back the same value. "#FF0" stays as it is here, while the style says
    // rgb(255, 255, 0).
    append_attribute(out, *color);
    out += "\" style=\"background-color: ";
    append_attribute(out, css_color(trimmed));
    out += "; color: inherit;\">";
}

void open_mark(std::string& out, const Mark& mark) {
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Mark::bold>) out += "<strong>";
            if constexpr (std::is_same_v<M, Mark::italic>) out += "<em>";
            if constexpr (std::is_same_v<M, Mark::underline>) out += "<u>";
            if constexpr (std::is_same_v<M, Mark::strike>) out += "<s>";
            if constexpr (std::is_same_v<M, Mark::code>) out += "<code>";
            // The reader takes href alone from a link; target and rel are the same for each link
            // and are not part of the mark.
            if constexpr (std::is_same_v<M, Mark::link>) {
                out += "<a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"";
                append_attribute(out, m.href);
                out += "\">";
            }
            if constexpr (std::is_same_v<M, Mark::highlight>) open_highlight(out, m.color);
            if constexpr (std::is_same_v<M, Mark::comment>) {
                // The id attribute is what makes the reader see a comment instead of a highlight,
                // so it is written even when the id is empty.
                out += "<mark data-comment-id=\"";
                append_attribute(out, m.id);
                out += "\" data-comment=\"";
                append_attribute(out, m.note);
                out += "\" class=\"bg-warning-border/70 rounded-sm cursor-pointer underline decoration-dotted "
                       "decoration-warning/70 comment-mark\">";
            }
        },
        mark.value);
}

// Indexed by variant position like the table in mark_rank, not by rank. Highlight and comment
// share one end tag.
const char* mark_close(const Mark& mark) {
    static constexpr const char* kClose[] = {"</strong>", "</em>", "</u>", "</s>",
                                             "</code>",   "</a>",  "</mark>", "</mark>"};
    return kClose[mark.value.index()];
}

// Already in the canonical order with no mark twice, as the reader and the editor
// leave nearly every run.
bool is_canonical(const std::vector<Mark>& marks) {
    for (std::size_t i = 1; i < marks.size(); ++i) {
        int rank = mark_rank(marks[i]);
        if (mark_rank(marks[i - 1]) > rank) return false;
        // Ranks up to here are known to ascend, so marks of equal rank are neighbours and the walk
        // back can stop at the first different one. Two comments with different ids pass; the same
        // comment twice does not.
        for (std::size_t j = i; j > 0 && mark_rank(marks[j - 1]) == rank; --j) {
            if (marks[j - 1] == marks[i]) return false;
        }
    }
    return true;
}

// Writes the runs of one block, each stretch of equal canonical marks as one
// piece of text inside one set of tags.
class RunWriter {
public:
    // Keeps a reference, so the string must outlive the writer.
    explicit RunWriter(std::string& out) : out_(out) {}

    // `code`: the runs of a code block, whose line feeds stay line feeds.
    void write(const std::vector<TextRun>& runs, bool code) {
        code_ = code;
        std::size_t i = first_text(runs, 0);
        while (i < runs.size()) {
            // marks may refer to segment_marks_, so the runs after it are compared using
            // next_marks_; sharing one buffer would overwrite the marks being compared with.
            const std::vector<Mark>& marks = canonical(runs[i], segment_marks_);
            // Empty runs are passed over, so one with other marks between two equal runs does not
            // split their tags.
            std::size_t end = first_text(runs, i + 1);
            while (end < runs.size() && canonical(runs[end], next_marks_) == marks) end = first_text(runs, end + 1);
            switch_marks(marks);
            write_segment(runs, i, end);
            i = end;
        }
        // Tags may not reach beyond the block, so all are closed here, and open_ is empty when the
        // next block begins.
        while (!open_.empty()) {
            out_ += mark_close(open_.back());
            open_.pop_back();
        }
    }

private:
    static std::size_t first_text(const std::vector<TextRun>& runs, std::size_t from) {
        while (from < runs.size() && runs[from].text.empty()) ++from;
        return from;
    }

    // Returns the run's own marks when they are in order, avoiding a copy. Otherwise the result
    // lives in scratch and lasts until scratch is next filled.
    static const std::vector<Mark>& canonical(const TextRun& run, std::vector<Mark>& scratch) {
        if (is_canonical(run.marks)) return run.marks;
        scratch = canonical_marks(run.marks);
        return scratch;
    }

    // Closes the open marks above the common start, innermost first, and opens the rest.
    void switch_marks(const std::vector<Mark>& marks) {
        // With link and bold open and link and italic wanted, common is 1: bold closes, italic
        // opens, and the link stays one element.
        std::size_t common = 0;
        while (common < open_.size() && common < marks.size() && open_[common] == marks[common]) ++common;
        while (open_.size() > common) {
            out_ += mark_close(open_.back());
            open_.pop_back();
        }
        for (std::size_t k = common; k < marks.size(); ++k) {
            open_mark(out_, marks[k]);
            open_.push_back(marks[k]);
        }
    }

    // The runs [first, end) with text; several are joined first, so that a CR LF
    // or a character split between two of them is written as one.
    void write_segment(const std::vector<TextRun>& runs, std::size_t first, std::size_t end) {
        // With a single run that has text there is nothing to join, so it is written without a
        // copy.
        if (first_text(runs, first + 1) == end) {
            write_text(out_, runs[first].text, code_);
            return;
        }
        joined_.clear();
        for (std::size_t k = first; k < end; ++k) joined_ += runs[k].text;
        write_text(out_, joined_, code_);
    }

    std::string& out_;
    bool code_ = false;
    std::vector<Mark> open_;
    std::vector<Mark> segment_marks_;
    std::vector<Mark> next_marks_;
    std::string joined_;
};

// Writes the blocks in order while frames_ mirrors the quote and list tags now open in the output.
// Before each block adjust() closes and opens containers until the two agree. An object serves for
// one document, since write() gives its buffer away.
class Writer {
public:
    std::string write(const Document& document) {
        // Text and tags, roughly: enough that the buffer seldom grows.
        std::size_t size = 0;
        for (const DocBlock& block : document.blocks) {
            size += 16;
            for (const TextRun& run : block.runs) size += run.text.size() + 16 * run.marks.size();
        }
        out_.reserve(size + size / 8);
        for (const DocBlock& block : document.blocks) {
            adjust(block.containers);
            write_block(block);
        }
        // An empty container list closes whatever the last block left open.
        adjust({});
        return std::move(out_);
    }

private:
    // One open container in the output. A bullet or ordered frame stands for the list and its open
    // item together; start and list_type matter for ordered lists.
    struct Frame {
        enum class Kind { quote, bullet, ordered };
        Kind kind;
        uint32_t start = 1;
        std::optional<std::string> list_type;
    };

    // Tells whether a container continues an open frame. A set startsQuote or startsList forces a
    // new element even beside one of the same kind, and an ordered list must also agree in start
    // and type.
    static bool matches(const Container& container, const Frame& frame) {
        if (const auto* quote = std::get_if<Container::blockquote>(&container.value)) {
            return !quote->startsQuote && frame.kind == Frame::Kind::quote;
        }
        if (const auto* bullet = std::get_if<Container::bulletItem>(&container.value)) {
            return !bullet->startsList && frame.kind == Frame::Kind::bullet;
        }
        const auto& ordered = std::get<Container::orderedItem>(container.value);
        return !ordered.startsList && frame.kind == Frame::Kind::ordered && ordered.start == frame.start &&
               normalized_list_type(ordered.listType) == frame.list_type;
    }

    static bool starts_item(const Container& container) {
        if (const auto* bullet = std::get_if<Container::bulletItem>(&container.value)) return bullet->startsItem;
        if (const auto* ordered = std::get_if<Container::orderedItem>(&container.value)) return ordered->startsItem;
        return false;
    }

    // Keeps the longest run of outer frames that still fit, closes the rest and opens what is
    // missing. For the second item of an open bullet list, the container matches frame 0 and
    // starts an item: frames deeper than 1 close, the item tags are switched, and the list stays
    // open.
    void adjust(const std::vector<Container>& containers) {
        std::size_t k = 0;
        bool new_item = false;
        while (k < containers.size() && k < frames_.size() && matches(containers[k], frames_[k])) {
            if (starts_item(containers[k])) {
                new_item = true;
                // Containers further in belong to the new item, so they are opened anew even if
                // they resemble frames still open.
                break;
            }
            ++k;
        }
        if (new_item) {
            close_down_to(k + 1);
            out_ += "</li><li>";
            ++k;
        } else {
            close_down_to(k);
        }
        for (; k < containers.size(); ++k) open(containers[k]);
    }

    void close_down_to(std::size_t depth) {
        while (frames_.size() > depth) {
            switch (frames_.back().kind) {
            case Frame::Kind::quote: out_ += "</blockquote>"; break;
            // The item closes with its list, as a list frame has an item open for as long as it
            // exists.
            case Frame::Kind::bullet: out_ += "</li></ul>"; break;
            case Frame::Kind::ordered: out_ += "</li></ol>"; break;
            }
            frames_.pop_back();
        }
    }

    void open(const Container& container) {
        if (std::holds_alternative<Container::blockquote>(container.value)) {
            out_ += "<blockquote>";
            frames_.push_back({Frame::Kind::quote});
        } else if (std::holds_alternative<Container::bulletItem>(container.value)) {
            out_ += "<ul><li>";
            frames_.push_back({Frame::Kind::bullet});
        } else {
            const auto& ordered = std::get<Container::orderedItem>(container.value);
            std::optional<std::string> list_type = normalized_list_type(ordered.listType);
            out_ += "<ol";
            // Left out for 1, which the reader assumes when the attribute is missing.
            if (ordered.start != 1) out_ += " start=\"" + std::to_string(ordered.start) + "\"";
            if (list_type) {
                out_ += " type=\"";
                append_attribute(out_, *list_type);
                out_ += "\"";
            }
            out_ += "><li>";
            // Stores the normalized type, the form that matches() compares with.
            frames_.push_back({Frame::Kind::ordered, ordered.start, list_type});
        }
    }

    void write_block(const DocBlock& block) {
        if (const auto* heading = std::get_if<BlockType::heading>(&block.kind.value)) {
            // Limits the level to 1 to 6, which also keeps it a single digit.
            char level = static_cast<char>('0' + std::clamp<int>(heading->level, 1, 6));
            out_ += "<h";
            out_ += level;
            out_ += '>';
            runs_.write(block.runs, false);
            out_ += "</h";
            out_ += level;
            out_ += '>';
        } else if (const auto* code = std::get_if<BlockType::codeBlock>(&block.kind.value)) {
            // The code tag is written with or without a language, because the reader expects it
            // right after pre. An empty language counts as none in both directions.
            if (code->language && !code->language->empty()) {
                out_ += "<pre><code class=\"language-";
                append_attribute(out_, *code->language);
                out_ += "\">";
            } else {
                out_ += "<pre><code>";
            }
            runs_.write(block.runs, true);
            out_ += "</code></pre>";
        } else if (std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
            // A rule's runs, if it has any, are not written.
            out_ += "<hr>";
        } else {
            out_ += "<p>";
            runs_.write(block.runs, false);
            out_ += "</p>";
        }
    }

    std::string out_;
    // Bound to this object's out_, so block tags and run text land in one buffer in order. A
    // copied Writer would still write its runs into the original's buffer.
    RunWriter runs_{out_};
    std::vector<Frame> frames_;
};

}  // namespace

std::string to_html(const Document& document) { return Writer().write(document); }

}  // namespace quenbar::document
