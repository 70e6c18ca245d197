// The chapter HTML reader: lenient, never fails, keeps text verbatim.

#include <algorithm>
#include <charconv>
#include <optional>

#include "text/document.h"
#include "text/html.h"
#include "text/html_tokenizer.h"
#include "shared/text_helpers.h"

namespace quenbar::document {

namespace {

// Tags that end the block being read. The ones with a meaning of their own, such as p, li or
// blockquote, are caught earlier in start_tag; br and hr are handled there too and are not listed.
bool is_block_tag(HtmlTag tag) {
    switch (tag) {
    case HtmlTag::address: case HtmlTag::article: case HtmlTag::aside: case HtmlTag::blockquote:
    case HtmlTag::body: case HtmlTag::caption: case HtmlTag::dd: case HtmlTag::details: case HtmlTag::div:
    case HtmlTag::dl: case HtmlTag::dt: case HtmlTag::figcaption: case HtmlTag::figure: case HtmlTag::footer:
    case HtmlTag::h1: case HtmlTag::h2: case HtmlTag::h3: case HtmlTag::h4: case HtmlTag::h5: case HtmlTag::h6:
    case HtmlTag::header: case HtmlTag::html: case HtmlTag::li: case HtmlTag::main: case HtmlTag::nav:
    case HtmlTag::ol: case HtmlTag::p: case HtmlTag::pre: case HtmlTag::section: case HtmlTag::summary:
    case HtmlTag::table: case HtmlTag::td: case HtmlTag::th: case HtmlTag::tr: case HtmlTag::ul: return true;
    default: return false;
    }
}

// Relies on h1 to h6 standing next to each other, in order, in HtmlTag: h3 gives 3.
std::optional<uint8_t> heading_level(HtmlTag tag) {
    if (tag < HtmlTag::h1 || tag > HtmlTag::h6) return std::nullopt;
    return static_cast<uint8_t>(static_cast<int>(tag) - static_cast<int>(HtmlTag::h1) + 1);
}

// Elements whose whole content is dropped, text included.
bool is_skipped_tag(HtmlTag tag) {
    return tag == HtmlTag::head || tag == HtmlTag::style || tag == HtmlTag::title || tag == HtmlTag::script ||
           tag == HtmlTag::noscript || tag == HtmlTag::template_;
}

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

// Reads a list's start number. from_chars takes no plus sign, so one is removed first: "+5" gives
// 5, while "-3", "5x", a lone "+" and numbers beyond 32 bits give nothing.
std::optional<uint32_t> parse_start(std::string_view text) {
    text = text_helpers::trim_white_space(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Takes the first class that begins with "language-": "hl language-cpp" gives "cpp". A bare
// "language-" ends the search with no language, even if another class follows.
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

// data-color wins because the writer stores the colour there as it was given, while the style
// holds a converted form. Without it the first background-color declaration decides: "color: red;
// background-color: #ff0" gives "#ff0".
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

// Maps an inline tag to its mark, or to nothing when the tag carries none, as with a link lacking
// href. The mark element serves two purposes: with data-comment-id it is a comment, otherwise a
// highlight, possibly without a colour.
std::optional<Mark> inline_mark(const HtmlToken& tag) {
    switch (tag.tag) {
    case HtmlTag::b:
    case HtmlTag::strong: return Mark{Mark::bold{}};
    case HtmlTag::i:
    case HtmlTag::em: return Mark{Mark::italic{}};
    case HtmlTag::u: return Mark{Mark::underline{}};
    case HtmlTag::s:
    case HtmlTag::del:
    case HtmlTag::strike: return Mark{Mark::strike{}};
    case HtmlTag::code: return Mark{Mark::code{}};
    case HtmlTag::a:
        if (const std::string* href = tag.attribute("href")) return Mark{Mark::link{*href}};
        return std::nullopt;
    case HtmlTag::mark:
        if (const std::string* id = tag.attribute("data-comment-id")) {
            const std::string* note = tag.attribute("data-comment");
            return Mark{Mark::comment{*id, note != nullptr ? *note : std::string()}};
        }
        return Mark{Mark::highlight{highlight_color(tag)}};
    default: return std::nullopt;
    }
}

// Builds the blocks from the token stream. current_ is the block being filled, frames_ the quotes,
// lists and items open around it, and mark_stack_ the open inline tags. Marks are independent of
// blocks, so an inline tag left open in one paragraph still applies to the next.
class Reader {
public:
    Document read(std::string_view input) {
        // Chapters the writer stored hold no CR; copy only when there is one.
        std::string normalized;
        if (input.find('\r') != std::string_view::npos) {
            // input becomes a view of normalized, which is declared outside the branch so that it
            // outlives the tokenizing.
            normalized = text_helpers::normalize_newlines(input);
            input = normalized;
        }
        HtmlTokenizer tokenizer(input);
        while (auto token = next_html_token(tokenizer)) {
            switch (token->kind) {
            case HtmlToken::Kind::text: text(token->text); break;
            case HtmlToken::Kind::start_tag: start_tag(*token); break;
            case HtmlToken::Kind::end_tag: end_tag(token->tag); break;
            }
        }
        // Input may end without closing its last block, which would otherwise be lost.
        finish_block();
        return Document{std::move(blocks_)};
    }

private:
    // One open container. started becomes true once a block has been placed in it and decides the
    // starts flags of later blocks; the fields after it matter for lists alone.
    struct Frame {
        enum class Kind { quote, list, item };
        Kind kind;
        bool started = false;
        bool ordered = false;
        uint32_t start = 1;
        std::optional<std::string> list_type;
    };

    // Keeps the tag beside the mark, since b and strong give the same mark but each is closed by
    // its own end tag.
    struct OpenMark {
        HtmlTag tag;
        Mark mark;
    };

    void text(std::string_view raw) {
        if (skipping()) return;
        bool references = raw.find('&') != std::string_view::npos;
        if (!current_) {
            // Text between blocks opens a paragraph only when it is more than white space.
            std::string_view text = raw;
            if (references) {
                between_.clear();
                html::append_decoded(between_, raw);
                text = between_;
            }
            // Tests the decoded text, so an encoded line feed between blocks counts as white space
            // too. A no-break space is not in is_html_space and does open a paragraph.
            if (std::all_of(text.begin(), text.end(), is_html_space)) return;
            // The block must exist before run_text, which uses current_ unchecked.
            start_block(BlockType{BlockType::paragraph{}});
            run_text() += text;
            return;
        }
        if (references) {
            html::append_decoded(run_text(), raw);
        } else {
            run_text() += raw;
        }
    }

    // The text of the block's run with the open marks, a new run when the last one
    // has other marks. Text tokens and decoded text are never empty.
    std::string& run_text() {
        std::vector<TextRun>& runs = current_->runs;
        // marks_ is canonical, so the same marks opened in another order still extend the last
        // run.
        if (runs.empty() || runs.back().marks != marks_) runs.push_back(TextRun{{}, marks_});
        // Text after pre means that a following code tag is no longer the wrapper of the code
        // block.
        pre_ = false;
        return runs.back().text;
    }

    // The marks of the open inline tags, changed only when one opens or closes.
    void marks_changed() {
        std::vector<Mark> marks;
        marks.reserve(mark_stack_.size());
        for (const OpenMark& open : mark_stack_) marks.push_back(open.mark);
        marks_ = canonical_marks(marks);
    }

    void start_tag(const HtmlToken& tag) {
        if (skipping()) {
            // Counts nested elements of the skipped name, so that the inner end tag does not end
            // the skipping too soon. Other tags inside are ignored.
            if (tag.tag == skip_tag_ && !tag.self_closing) ++skip_depth_;
            return;
        }
        // pre_ holds just for the token right after pre, so it is read and cleared before any
        // branch is taken.
        bool after_pre = pre_;
        pre_ = false;
        const HtmlTag name = tag.tag;
        // This code tag is the wrapper inside pre: it supplies the language and is not put on the
        // mark stack, so the block's text gets no code mark from it.
        if (name == HtmlTag::code && !tag.self_closing && after_pre) {
            if (current_ && std::holds_alternative<BlockType::codeBlock>(current_->kind.value)) {
                std::get<BlockType::codeBlock>(current_->kind.value).language = code_language(tag.attribute("class"));
            }
            return;
        }
        // A break is stored as a line feed in the text. Outside a block it opens a paragraph to
        // hold it.
        if (name == HtmlTag::br) {
            if (!current_) start_block(BlockType{BlockType::paragraph{}});
            run_text() += '\n';
            return;
        }
        if (name == HtmlTag::hr) {
            finish_block();
            // A rule goes straight to blocks_ and never becomes current_, so text after it starts
            // a new block. It still calls containers(), and so can be the first block of an item
            // or quote.
            blocks_.push_back(DocBlock{BlockType{BlockType::horizontalRule{}}, containers(), {}});
            return;
        }
        // A self-closing block tag ends the current block but opens nothing, as no end tag will
        // follow to close it.
        if (tag.self_closing) {
            if (is_block_tag(name)) finish_block();
            return;
        }
        if (name == HtmlTag::p) {
            // The block is opened at once, before any text, which is how empty paragraphs survive.
            start_block(BlockType{BlockType::paragraph{}});
        } else if (auto level = heading_level(name)) {
            start_block(BlockType{BlockType::heading{*level}});
        } else if (name == HtmlTag::pre) {
            start_block(BlockType{BlockType::codeBlock{std::nullopt}});
        } else if (name == HtmlTag::ul) {
            finish_block();
            frames_.push_back(Frame{Frame::Kind::list});
        } else if (name == HtmlTag::ol) {
            finish_block();
            Frame frame{Frame::Kind::list};
            frame.ordered = true;
            const std::string* start = tag.attribute("start");
            // A missing or unreadable start falls back to 1.
            frame.start = start != nullptr ? parse_start(*start).value_or(1) : 1;
            const std::string* type = tag.attribute("type");
            // "1" is the default numbering and is stored as no type, just as the writer leaves it
            // out.
            if (type != nullptr && !type->empty() && *type != "1") frame.list_type = *type;
            frames_.push_back(std::move(frame));
        } else if (name == HtmlTag::li) {
            finish_block();
            // An item directly inside an open item means that the end tag of the first was left
            // out, so the first is closed. With a nested list the innermost frame is that list,
            // and the outer item stays open.
            if (!frames_.empty() && frames_.back().kind == Frame::Kind::item) frames_.pop_back();
            frames_.push_back(Frame{Frame::Kind::item});
        } else if (name == HtmlTag::blockquote) {
            finish_block();
            frames_.push_back(Frame{Frame::Kind::quote});
        } else if (is_skipped_tag(name)) {
            // The current block stays open, so a style or script element inside a paragraph does
            // not split it.
            skip_tag_ = name;
            skip_depth_ = 1;
        } else if (is_block_tag(name)) {
            // The other block tags only separate: a div opens no block, and text inside it gets
            // its paragraph from text().
            finish_block();
        } else if (auto mark = inline_mark(tag)) {
            mark_stack_.push_back(OpenMark{name, std::move(*mark)});
            marks_changed();
        }
    }

    void end_tag(HtmlTag name) {
        if (skipping()) {
            // At depth zero skip_tag_ returns to other, which is what skipping() tests.
            if (name == skip_tag_ && --skip_depth_ == 0) skip_tag_ = HtmlTag::other;
            return;
        }
        if (name == HtmlTag::ul || name == HtmlTag::ol) {
            // Either list end tag closes the nearest list, ordered or not.
            close_frames(Frame::Kind::list);
        } else if (name == HtmlTag::li) {
            close_frames(Frame::Kind::item);
        } else if (name == HtmlTag::blockquote) {
            close_frames(Frame::Kind::quote);
        } else if (is_block_tag(name)) {
            pre_ = false;
            finish_block();
        } else {
            // Only tags that carry a mark are ever on the stack, and they all have names.
            for (auto it = mark_stack_.rbegin(); it != mark_stack_.rend(); ++it) {
                if (it->tag == name) {
                    // Removes the innermost open tag of that name and leaves the others: after b,
                    // i, end of b, the italic mark stays in force. next(it).base() is the forward
                    // iterator to the element that it refers to.
                    mark_stack_.erase(std::next(it).base());
                    marks_changed();
                    break;
                }
            }
        }
    }

    // Drops the nearest frame of that kind and every frame above it.
    void close_frames(Frame::Kind kind) {
        pre_ = false;
        // The block ends even when no frame of this kind is open; in that case the frames stay as
        // they are.
        finish_block();
        for (std::size_t i = frames_.size(); i > 0; --i) {
            if (frames_[i - 1].kind == kind) {
                frames_.resize(i - 1);
                return;
            }
        }
    }

    // Describes where a block sits, outermost container first, and marks those frames as started.
    // Because of that it must be called exactly once per block. With two paragraphs in a list's
    // first item and one in its second, the flags for item and list are true and true, then false
    // and false, then true and false.
    std::vector<Container> containers() {
        std::vector<Container> out;
        Frame* pending_list = nullptr;
        for (Frame& frame : frames_) {
            switch (frame.kind) {
            case Frame::Kind::quote:
                out.push_back(Container{Container::blockquote{!frame.started}});
                frame.started = true;
                break;
            // A list adds nothing by itself; the next item frame merges with it into one
            // container. Text placed in a list outside any item therefore gets no list container.
            case Frame::Kind::list: pending_list = &frame; break;
            case Frame::Kind::item: {
                bool starts_item = !frame.started;
                frame.started = true;
                if (pending_list == nullptr) {
                    // An item without a list is read as a bullet, and each such item begins a list
                    // of its own.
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
                // Keeps a deeper item from being counted in this list when it has none of its own.
                pending_list = nullptr;
                break;
            }
            }
        }
        return out;
    }

    void start_block(BlockType kind) {
        // The previous block ends first, so blocks never nest: a p inside a p becomes a second
        // block.
        finish_block();
        pre_ = std::holds_alternative<BlockType::codeBlock>(kind.value);
        current_ = DocBlock{std::move(kind), containers(), {}};
    }

    void finish_block() {
        if (current_) blocks_.push_back(std::move(*current_));
        current_.reset();
    }

    bool skipping() const { return skip_tag_ != HtmlTag::other; }

    std::vector<DocBlock> blocks_;
    std::optional<DocBlock> current_;
    std::vector<Frame> frames_;
    std::vector<OpenMark> mark_stack_;
    std::vector<Mark> marks_;  // canonical
    // Kept as a member so that its memory is reused from one stretch to the next.
    std::string between_;      // decoded text seen outside any block
    HtmlTag skip_tag_ = HtmlTag::other;
    int skip_depth_ = 0;
    bool pre_ = false;
};

}  // namespace

// A new Reader for each call, as its frames, marks and blocks are not reset between reads.
Document from_html(std::string_view html) { return Reader().read(html); }

Document from_html_text(std::string html) {
    Document document = from_html(html);
    // Frees the source's memory once it has been parsed; clear() could keep the capacity. It must
    // come after from_html, which reads from this string.
    std::string().swap(html);
    return document;
}

}  // namespace quenbar::document
