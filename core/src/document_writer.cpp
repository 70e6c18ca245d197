// The chapter HTML writer: the exact counterpart of the reader.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "document.h"
#include "text_helpers.h"

namespace quenbar::document {

namespace {

// Escapes text for a double-quoted attribute value. "<" and ">" pass through, since neither ends
// such a value, but "&" must be escaped: a value holding the literal text &quot; would otherwise
// read back as a quote mark.
std::string attribute_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            out += "&quot;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            // U+00A0 is the byte pair C2 A0 in UTF-8, so both bytes are consumed here. C2 alone
            // proves nothing, because other characters start with it too, such as © (C2 A9); those
            // are copied byte by byte.
            out += "&nbsp;";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Escapes element text. A newline stays as it is inside code, where the surrounding pre element
// preserves it, and becomes a br element elsewhere, because HTML would collapse it to a space.
// Quotes need no escaping outside attributes.
void write_text(std::string& out, std::string_view raw, bool code) {
    std::string text = text_helpers::normalize_newlines(raw);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\n': out += code ? "\n" : "<br>"; break;
        case '\xC2':
            if (i + 1 < text.size() && text[i + 1] == '\xA0') {
                out += "&nbsp;";
                ++i;
                break;
            }
            // Another character led by C2: this byte is copied now and its second byte on the next
            // turn.
            [[fallthrough]];
        default: out += c;
        }
    }
}

// A missing type, an empty one and "1" all mean decimal numbering, so they fold into one value.
// That keeps matches() from splitting a list over a difference that has no effect, and keeps the
// default out of the markup.
std::optional<std::string> normalized_list_type(const std::optional<std::string>& list_type) {
    if (!list_type || list_type->empty() || *list_type == "1") return std::nullopt;
    return list_type;
}

// Returns -1 for anything that is not a hex digit; css_color relies on that sign to validate a
// colour before it converts one.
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

// Without a precision argument to_chars gives the fewest digits that read back as the same double,
// whatever the locale. The zero test also catches negative zero, which would print as "-0". The
// buffer gets no terminating null, hence the end pointer.
std::string shortest(double value) {
    if (value == 0) return "0";
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Expects trimmed text. Hex colours of 3, 4, 6 or 8 digits become rgb() or rgba(), purely
// alphabetic names become lower case, and everything else, including malformed hex, is returned
// unchanged.
std::string css_color(std::string_view t) {
    if (t.starts_with('#')) {
        std::string_view digits = t.substr(1);
        bool hex = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return hex_value(c) >= 0; });
        std::size_t n = digits.size();
        if (!hex || (n != 3 && n != 4 && n != 6 && n != 8)) return std::string(t);
        // Alpha starts at 255, so the forms without an alpha component come out opaque.
        int rgba[4] = {0, 0, 0, 255};
        int components = n == 3 || n == 6 ? 3 : 4;
        for (int i = 0; i < components; ++i) {
            // In the short forms one digit stands for a doubled pair: "a" gives 17 * 10 = 170, the
            // same as "aa". In the long forms "1e" gives 16 * 1 + 14 = 30.
            rgba[i] = n <= 4 ? 17 * hex_value(digits[i]) : 16 * hex_value(digits[2 * i]) + hex_value(digits[2 * i + 1]);
        }
        std::string rgb = std::to_string(rgba[0]) + ", " + std::to_string(rgba[1]) + ", " + std::to_string(rgba[2]);
        int alpha = rgba[3];
        if (alpha == 255) return "rgb(" + rgb + ")";
        double a2 = round_to(alpha / 255.0, 2);
        // Two decimals are used when they lead back to the same alpha byte, otherwise three. Alpha
        // 128 rounds to 0.5, and 0.5 * 255 rounds to 128, so 0.5 stands. Alpha 127 also rounds to
        // 0.5 but would come back as 128, so it is written as 0.498.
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

// The colour ends up inside a style declaration, where ";", "{" or "}" could end it early and
// attribute escaping would not help. Such colours, like blank ones, give a plain mark element
// without the colour.
std::string highlight_open(const std::optional<std::string>& color) {
    if (!color) return "<mark>";
    std::string_view trimmed = text_helpers::trim_white_space(*color);
    if (trimmed.empty() || color->find_first_of(";{}") != std::string::npos) return "<mark>";
    // The data attribute carries the colour exactly as stored, while the style gets the trimmed
    // and converted form.
    return "<mark data-color=\"" + attribute_escaped(*color) + "\" style=\"background-color: " +
           attribute_escaped(css_color(trimmed)) + "; color: inherit;\">";
}

// Builds the opening tag for whichever alternative the mark holds. A change of element here needs
// the same change in mark_close, which picks its tag by position.
std::string mark_open(const Mark& mark) {
    return std::visit(
        [](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Mark::bold>) return "<strong>";
            if constexpr (std::is_same_v<M, Mark::italic>) return "<em>";
            if constexpr (std::is_same_v<M, Mark::underline>) return "<u>";
            if constexpr (std::is_same_v<M, Mark::strike>) return "<s>";
            if constexpr (std::is_same_v<M, Mark::code>) return "<code>";
            if constexpr (std::is_same_v<M, Mark::link>) {
                return "<a target=\"_blank\" rel=\"noopener noreferrer nofollow\" href=\"" + attribute_escaped(m.href) +
                       "\">";
            }
            if constexpr (std::is_same_v<M, Mark::highlight>) return highlight_open(m.color);
            if constexpr (std::is_same_v<M, Mark::comment>) {
                return "<mark data-comment-id=\"" + attribute_escaped(m.id) + "\" data-comment=\"" +
                       attribute_escaped(m.note) +
                       "\" class=\"bg-warning-border/70 rounded-sm cursor-pointer underline decoration-dotted "
                       "decoration-warning/70 comment-mark\">";
            }
        },
        mark.value);
}

// The table is indexed by the variant's alternative number, so its order must follow the order in
// which the alternatives are declared. The closing mark tag appears twice because highlights and
// comments both open a mark element.
const char* mark_close(const Mark& mark) {
    static constexpr const char* kClose[] = {"</strong>", "</em>", "</u>", "</s>",
                                             "</code>",   "</a>",  "</mark>", "</mark>"};
    return kClose[mark.value.index()];
}

// Works in two passes: neighbouring runs with equal marks are first merged, then the segments are
// written against a stack of open marks. With marks [bold] on "a" and [bold, italic] on "b" the
// result is <strong>a<em>b</em></strong>, with strong opened once.
void write_runs(std::string& out, const std::vector<TextRun>& runs, bool code) {
    struct Segment {
        std::vector<Mark> marks;
        std::string text;
    };
    std::vector<Segment> segments;
    for (const TextRun& run : runs) {
        // Dropping empty runs first avoids empty elements and lets equal neighbours on either side
        // of one merge.
        if (run.text.empty()) continue;
        std::vector<Mark> marks = canonical_marks(run.marks);
        if (!segments.empty() && segments.back().marks == marks) {
            segments.back().text += run.text;
        } else {
            segments.push_back({std::move(marks), run.text});
        }
    }
    std::vector<Mark> open;
    for (const Segment& segment : segments) {
        std::size_t common = 0;
        // Only the shared leading marks can stay open, because elements must nest. Going from
        // [bold, link] to [bold, italic] closes the link and opens the italic while bold stays
        // open. A mark after the first difference is closed and reopened even if both segments
        // have it.
        while (common < open.size() && common < segment.marks.size() && open[common] == segment.marks[common]) {
            ++common;
        }
        while (open.size() > common) {
            out += mark_close(open.back());
            open.pop_back();
        }
        for (std::size_t i = common; i < segment.marks.size(); ++i) {
            out += mark_open(segment.marks[i]);
            open.push_back(segment.marks[i]);
        }
        write_text(out, segment.text, code);
    }
    // Inline elements may not reach past their block, so whatever is still open closes here,
    // innermost first.
    while (!open.empty()) {
        out += mark_close(open.back());
        open.pop_back();
    }
}

// Turns the flat list of blocks into nested markup in one pass. Each block names its full chain of
// containers, and frames_ mirrors the quote and list elements currently open, outermost first.
// Before each block adjust() closes and opens just what differs between the two.
class Writer {
public:
    std::string write(const Document& document) {
        for (const DocBlock& block : document.blocks) {
            adjust(block.containers);
            write_block(block);
        }
        // An empty chain matches no frame, so this closes everything the last block left open.
        adjust({});
        // The output is moved out, so a Writer serves for one document.
        return std::move(out_);
    }

private:
    // A list frame stands for the list element together with its current item. The start and type
    // are filled in for ordered lists and keep their defaults otherwise.
    struct Frame {
        enum class Kind { quote, bullet, ordered };
        Kind kind;
        uint32_t start = 1;
        std::optional<std::string> list_type;
    };

    // Tells whether a container continues the open frame. The starts flags force a new element
    // even when the kind is the same, which keeps two adjacent lists or quotes apart. Ordered
    // lists must also agree on start and type; the frame's type is already normalised.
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

    // Walks both chains from the outside while they agree. With two nested bullet lists open and a
    // block that starts a new item of the outer one, the inner list is closed, then "</li><li>" is
    // written, and the outer list stays open.
    void adjust(const std::vector<Container>& containers) {
        std::size_t k = 0;
        bool new_item = false;
        while (k < containers.size() && k < frames_.size() && matches(containers[k], frames_[k])) {
            if (starts_item(containers[k])) {
                new_item = true;
                // Stops at the outermost new item: anything nested deeper belongs to the previous
                // item and has to close, even if it would match.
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
        // What remains gets fresh elements. Its item flags are not consulted, because open()
        // writes the first item along with the list.
        for (; k < containers.size(); ++k) open(containers[k]);
    }

    void close_down_to(std::size_t depth) {
        while (frames_.size() > depth) {
            switch (frames_.back().kind) {
            case Frame::Kind::quote: out_ += "</blockquote>"; break;
            case Frame::Kind::bullet: out_ += "</li></ul>"; break;
            case Frame::Kind::ordered: out_ += "</li></ol>"; break;
            }
            frames_.pop_back();
        }
    }

    // Writes the opening tags and pushes the matching frame together, so that close_down_to can
    // later rely on the stack alone. A start of 1 is the HTML default and is left out.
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
            if (ordered.start != 1) out_ += " start=\"" + std::to_string(ordered.start) + "\"";
            if (list_type) out_ += " type=\"" + attribute_escaped(*list_type) + "\"";
            out_ += "><li>";
            frames_.push_back({Frame::Kind::ordered, ordered.start, list_type});
        }
    }

    void write_block(const DocBlock& block) {
        if (const auto* heading = std::get_if<BlockType::heading>(&block.kind.value)) {
            // Levels outside the range HTML has are pulled in: 0 gives h1 and 9 gives h6.
            std::string level = std::to_string(std::clamp<int>(heading->level, 1, 6));
            out_ += "<h" + level + ">";
            write_runs(out_, block.runs, false);
            out_ += "</h" + level + ">";
        } else if (const auto* code = std::get_if<BlockType::codeBlock>(&block.kind.value)) {
            if (code->language && !code->language->empty()) {
                out_ += "<pre><code class=\"language-" + attribute_escaped(*code->language) + "\">";
            } else {
                out_ += "<pre><code>";
            }
            write_runs(out_, block.runs, true);
            out_ += "</code></pre>";
        } else if (std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
            out_ += "<hr>";
        } else {
            // Every kind not handled above is written as a paragraph, and a block without text
            // still gives an empty one.
            out_ += "<p>";
            write_runs(out_, block.runs, false);
            out_ += "</p>";
        }
    }

    std::string out_;
    std::vector<Frame> frames_;
};

}  // namespace

std::string to_html(const Document& document) { return Writer().write(document); }

}  // namespace quenbar::document
