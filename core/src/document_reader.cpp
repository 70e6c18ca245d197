// The chapter HTML reader: lenient, never fails, keeps text verbatim.

#include <algorithm>
#include <array>
#include <charconv>

#include "document.h"
#include "html.h"
#include "html_tokenizer.h"
#include "text_helpers.h"

namespace quenbar::document {

namespace {

// Sorted, for the binary search.
constexpr std::array<std::string_view, 35> kBlockTags{
    "address", "article", "aside", "blockquote", "body", "caption", "dd", "details", "div", "dl", "dt", "figcaption",
    "figure", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "header", "html", "li", "main", "nav", "ol", "p", "pre",
    "section", "summary", "table", "td", "th", "tr", "ul"};
// The binary search needs sorted names; a tag added out of order stops the build here instead of
// going unrecognized at run time.
static_assert(std::is_sorted(kBlockTags.begin(), kBlockTags.end()));

bool is_block_tag(std::string_view name) { return std::binary_search(kBlockTags.begin(), kBlockTags.end(), name); }

bool is_html_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// Accepts a whole unsigned number with surrounding white space and one leading plus, which
// from_chars itself would not take. "+5" gives 5; "-3", "5a" and anything above 4294967295 give
// none.
std::optional<uint32_t> parse_start(std::string_view text) {
    text = text_helpers::trim_white_space(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Looks through the space-separated classes for the first that begins with "language-": "hljs
// language-cpp" gives "cpp". A bare prefix ends the search with no language.
std::optional<std::string> code_language(const std::string* class_attribute) {
    if (class_attribute == nullptr) return std::nullopt;
    std::string_view rest = *class_attribute;
    while (!rest.empty()) {
        std::size_t start = 0;
        while (start < rest.size() && is_html_space(rest[start])) ++start;
        std::size_t end = start;
        while (end < rest.size() && !is_html_space(rest[end])) ++end;
        std::string_view piece = rest.substr(start, end - start);
        rest.remove_prefix(end);
        if (piece.starts_with("language-")) {
            if (piece.size() == 9) return std::nullopt;
            return std::string(piece.substr(9));
        }
    }
    return std::nullopt;
}

// The data-color attribute wins over the style. Otherwise the first background-color declaration
// decides, so "color:red; Background-Color: #ff0" gives "#ff0"; one with an empty value ends the
// search.
std::optional<std::string> highlight_color(const HtmlToken& tag) {
    if (const std::string* color = tag.attribute("data-color"); color != nullptr && !color->empty()) return *color;
    const std::string* style = tag.attribute("style");
    if (style == nullptr) return std::nullopt;
    std::string_view rest = *style;
    while (true) {
        std::size_t semicolon = rest.find(';');
        std::string_view part = rest.substr(0, semicolon);
        std::size_t colon = part.find(':');
        if (colon != std::string_view::npos &&
            ascii_iequals(text_helpers::trim_white_space(part.substr(0, colon)), "background-color")) {
            std::string_view value = text_helpers::trim_white_space(part.substr(colon + 1));
            if (value.empty()) return std::nullopt;
            return std::string(value);
        }
        if (semicolon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(semicolon + 1);
    }
}

// None means the tag adds no formatting and its text is kept plain, as for a link without href. A
// mark element is a comment when it carries a comment id, otherwise a highlight.
std::optional<Mark> inline_mark(const HtmlToken& tag) {
    const std::string& name = tag.name;
    if (name == "b" || name == "strong") return Mark{Mark::bold{}};
    if (name == "i" || name == "em") return Mark{Mark::italic{}};
    if (name == "u") return Mark{Mark::underline{}};
    if (name == "s" || name == "del" || name == "strike") return Mark{Mark::strike{}};
    if (name == "code") return Mark{Mark::code{}};
    if (name == "a") {
        if (const std::string* href = tag.attribute("href")) return Mark{Mark::link{*href}};
        return std::nullopt;
    }
    if (name == "mark") {
        if (const std::string* id = tag.attribute("data-comment-id")) {
            const std::string* note = tag.attribute("data-comment");
            return Mark{Mark::comment{*id, note != nullptr ? *note : std::string()}};
        }
        return Mark{Mark::highlight{highlight_color(tag)}};
    }
    return std::nullopt;
}

// Builds the document from a stream of tags and text. At most one block is open, in current_; text
// is appended to it under the marks then open, and the next block tag moves it to blocks_. Open
// quotes, lists and items sit in frames_ and are copied onto each block when it starts, so the
// result is a flat list of blocks that each carry their own nesting.
class Reader {
public:
    Document read(std::string_view input) {
        // Chapters the writer stored hold no CR; copy only when there is one.
        std::string normalized;
        // The input view is redirected to the normalized copy, which therefore has to outlive the
        // token loop.
        if (input.find('\r') != std::string_view::npos) {
            normalized = text_helpers::normalize_newlines(input);
            input = normalized;
        }
        HtmlTokenizer tokenizer(input);
        while (auto token = next_html_token(tokenizer)) {
            switch (token->kind) {
            case HtmlToken::Kind::text: text(token->text); break;
            case HtmlToken::Kind::start_tag: start_tag(*token); break;
            case HtmlToken::Kind::end_tag: end_tag(token->name); break;
            }
        }
        // Input that ends without closing its last block still keeps that block.
        finish_block();
        return Document{std::move(blocks_)};
    }

private:
    // One open container. The flag started turns true once a block has been placed inside it;
    // ordered, start and list_type matter for lists alone.
    struct Frame {
        enum class Kind { quote, list, item };
        Kind kind;
        bool started = false;
        bool ordered = false;
        uint32_t start = 1;
        std::optional<std::string> list_type;
    };

    // Keeps the tag name beside the mark, since b and strong give the same mark but must each be
    // closed by their own end tag.
    struct OpenMark {
        std::string tag;
        Mark mark;
    };

    void text(std::string_view raw) {
        if (skipping()) return;
        std::string decoded;
        std::string_view text = raw;
        if (raw.find('&') != std::string_view::npos) {
            decoded = html::decode_entities(raw);
            text = decoded;
        }
        if (!current_) {
            // White space between blocks is dropped, while other loose text opens a paragraph. The
            // test follows entity decoding, and a no-break space is not HTML space, so it counts
            // as content.
            if (std::all_of(text.begin(), text.end(), is_html_space)) return;
            start_block(BlockType{BlockType::paragraph{}});
        }
        append(text);
    }

    void append(std::string_view text) {
        if (text.empty()) return;
        std::vector<Mark> marks;
        marks.reserve(mark_stack_.size());
        for (const OpenMark& open : mark_stack_) marks.push_back(open.mark);
        marks = canonical_marks(marks);
        std::vector<TextRun>& runs = current_->runs;
        // Text with the same marks joins the last run, so "a", a line break and "b" end up as one
        // run.
        if (!runs.empty() && runs.back().marks == marks) {
            runs.back().text += text;
        } else {
            runs.push_back(TextRun{std::string(text), std::move(marks)});
        }
        // Once the block has text, a following code tag is ordinary inline code and no longer the
        // wrapper of a pre block.
        pre_ = false;
    }

    void start_tag(const HtmlToken& tag) {
        if (skipping()) {
            // Nested elements of the skipped name are counted, so that an inner end tag does not
            // end the skipping too early.
            if (tag.name == skip_name_ && !tag.self_closing) ++skip_depth_;
            return;
        }
        // The flag lasts for one tag only: a code tag directly after pre sets the block's language
        // and opens no mark.
        bool after_pre = pre_;
        pre_ = false;
        const std::string& name = tag.name;
        if (name == "code" && !tag.self_closing && after_pre) {
            if (current_ && std::holds_alternative<BlockType::codeBlock>(current_->kind.value)) {
                std::get<BlockType::codeBlock>(current_->kind.value).language = code_language(tag.attribute("class"));
            }
            return;
        }
        if (name == "br") {
            if (!current_) start_block(BlockType{BlockType::paragraph{}});
            append("\n");
            return;
        }
        if (name == "hr") {
            finish_block();
            // A rule is stored at once as a finished block without runs. It still takes the
            // containers, so it can be the first block of a list item.
            blocks_.push_back(DocBlock{BlockType{BlockType::horizontalRule{}}, containers(), {}});
            return;
        }
        // Other self-closing tags open no block, container or mark; a block tag of this kind
        // merely ends the current block.
        if (tag.self_closing) {
            if (is_block_tag(name)) finish_block();
            return;
        }
        if (name == "p") {
            start_block(BlockType{BlockType::paragraph{}});
        } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
            start_block(BlockType{BlockType::heading{static_cast<uint8_t>(name[1] - '0')}});
        } else if (name == "pre") {
            start_block(BlockType{BlockType::codeBlock{std::nullopt}});
        } else if (name == "ul") {
            finish_block();
            frames_.push_back(Frame{Frame::Kind::list});
        } else if (name == "ol") {
            finish_block();
            Frame frame{Frame::Kind::list};
            frame.ordered = true;
            const std::string* start = tag.attribute("start");
            frame.start = start != nullptr ? parse_start(*start).value_or(1) : 1;
            const std::string* type = tag.attribute("type");
            // Type "1" is stored as none, the same as a missing type.
            if (type != nullptr && !type->empty() && *type != "1") frame.list_type = *type;
            frames_.push_back(std::move(frame));
        } else if (name == "li") {
            finish_block();
            // A new item closes an unclosed one before it. Only the top frame is checked, so an
            // item of a nested list leaves the outer item open.
            if (!frames_.empty() && frames_.back().kind == Frame::Kind::item) frames_.pop_back();
            frames_.push_back(Frame{Frame::Kind::item});
        } else if (name == "blockquote") {
            finish_block();
            frames_.push_back(Frame{Frame::Kind::quote});
        } else if (name == "head" || name == "style" || name == "title" || name == "script" || name == "noscript" ||
                   name == "template") {
            skip_name_ = name;
            skip_depth_ = 1;
        } else if (is_block_tag(name)) {
            finish_block();
        } else if (auto mark = inline_mark(tag)) {
            // Marks are not tied to blocks: a bold tag around two paragraphs applies to both, and
            // one never closed runs to the end of the chapter.
            mark_stack_.push_back(OpenMark{name, std::move(*mark)});
        }
    }

    void end_tag(const std::string& name) {
        if (skipping()) {
            // The depth falls only when the name matches, so other end tags inside the skipped
            // element have no effect.
            if (name == skip_name_ && --skip_depth_ == 0) skip_name_.clear();
            return;
        }
        if (name == "ul" || name == "ol") {
            close_frames(Frame::Kind::list);
        } else if (name == "li") {
            close_frames(Frame::Kind::item);
        } else if (name == "blockquote") {
            close_frames(Frame::Kind::quote);
        } else if (is_block_tag(name)) {
            pre_ = false;
            finish_block();
        } else {
            // Removes the innermost mark opened by that tag and leaves those above it. If bold
            // opens, then italic, and bold closes first, the text after it stays italic. An end
            // tag without a match is ignored.
            for (auto it = mark_stack_.rbegin(); it != mark_stack_.rend(); ++it) {
                if (it->tag == name) {
                    // Stepping on by one before base() gives the forward iterator to the very
                    // element that the reverse iterator names.
                    mark_stack_.erase(std::next(it).base());
                    break;
                }
            }
        }
    }

    // Drops the nearest frame of that kind and every frame above it.
    void close_frames(Frame::Kind kind) {
        pre_ = false;
        finish_block();
        // Searches from the innermost frame outwards. With list, item, list, item open, the end of
        // a list leaves the outer list and item. Without a match the frames stay, though the block
        // has been ended.
        for (std::size_t i = frames_.size(); i > 0; --i) {
            if (frames_[i - 1].kind == kind) {
                frames_.resize(i - 1);
                return;
            }
        }
    }

    // Not a plain getter: it sets the started flags, so it must run exactly once for each block.
    // For an item with paragraphs a and b and a second item c, a starts both list and item, b
    // starts neither, and c starts only an item.
    std::vector<Container> containers() {
        std::vector<Container> out;
        Frame* pending_list = nullptr;
        for (Frame& frame : frames_) {
            switch (frame.kind) {
            case Frame::Kind::quote:
                out.push_back(Container{Container::blockquote{!frame.started}});
                frame.started = true;
                break;
            // A list gives no container of its own; it waits to lend its kind, start and type to
            // the item frame that follows.
            case Frame::Kind::list: pending_list = &frame; break;
            case Frame::Kind::item: {
                bool starts_item = !frame.started;
                frame.started = true;
                // An item outside a list becomes a bullet that counts as a list of its own.
                if (pending_list == nullptr) {
                    out.push_back(Container{Container::bulletItem{starts_item, starts_item}});
                    break;
                }
                bool starts_list = !pending_list->started;
                pending_list->started = true;
                if (pending_list->ordered) {
                    out.push_back(Container{Container::orderedItem{pending_list->start, pending_list->list_type,
                                                                   starts_item, starts_list}});
                } else {
                    out.push_back(Container{Container::bulletItem{starts_item, starts_list}});
                }
                // Each list serves one item frame, so an item deeper down without its own list
                // does not take over this one.
                pending_list = nullptr;
                break;
            }
            }
        }
        return out;
    }

    void start_block(BlockType kind) {
        finish_block();
        // Read before kind is moved into the block on the next line.
        pre_ = std::holds_alternative<BlockType::codeBlock>(kind.value);
        current_ = DocBlock{std::move(kind), containers(), {}};
    }

    void finish_block() {
        if (current_) blocks_.push_back(std::move(*current_));
        // A moved-from optional still holds a value, so without the reset the emptied block would
        // be stored again. With no open block the call does nothing, which lets callers make it
        // freely.
        current_.reset();
    }

    bool skipping() const { return !skip_name_.empty(); }

    std::vector<DocBlock> blocks_;
    std::optional<DocBlock> current_;
    // Outermost container first; containers() relies on a list standing before its item.
    std::vector<Frame> frames_;
    std::vector<OpenMark> mark_stack_;
    // Doubles as the skipping state: an empty name means that content is being read.
    std::string skip_name_;
    int skip_depth_ = 0;
    // True from the start of a pre block until its first text, the next start tag or the end of a
    // block.
    bool pre_ = false;
};

}  // namespace

Document from_html(std::string_view html) { return Reader().read(html); }

Document from_html_text(std::string html) {
    Document document = from_html(html);
    // Swapping with an empty temporary releases the HTML buffer before returning, where clear()
    // could keep its capacity. The document holds its own copies of the text.
    std::string().swap(html);
    return document;
}

}  // namespace quenbar::document
