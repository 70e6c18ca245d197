/*
 * Reads RTF in a single forward pass. Characters and control words add UTF-16 units to a pending
 * buffer, flush_run turns that buffer into a run with the current marks, and end_paragraph turns
 * the runs into a block. An opening brace saves the group state and a closing one restores it,
 * which also ends a skipped destination. The buffer has to be flushed before a mark changes, or
 * earlier text would take the new mark. No headings are produced, so has_headings stays false.
 */
#include "transfer/import/rtf_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unicode/utf16.h>

#include "shared/text_helpers.h"

namespace quenbar::import::rtf {
namespace {

using Kind = ImportBlock::Kind;

struct GroupState {
    uint8_t uc = 1;
    bool bold = false;
    bool italic = false;
    bool skip = false;
};

// Windows-1252's bytes 0x80 to 0x9F; the others are Latin-1.
constexpr std::array<char16_t, 32> cp1252_high = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Byte 0x93 takes entry 19 and gives U+201C; a byte outside the table's range keeps its value as
// the code point.
char16_t cp1252(uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : byte; }

bool skipped_destination(std::string_view word) {
    static constexpr std::array<std::string_view, 27> names = {
        "upr", "info", "pict", "falt", "revtbl", "panose", "object", "bkmkend", "fldinst", "filetbl",
        "fonttbl", "mmathPr", "rsidtbl", "shppict", "footnote", "colortbl", "xmlnstbl", "bkmkstart",
        "datastore", "generator", "listtable", "themedata", "nonshppict", "stylesheet", "latentstyles",
        "listoverridetable", "colorschememapping"};
    // Only these name header and footer groups: "headery" and "footery" are the
    // distances every section carries and must not swallow the text after them.
    static constexpr std::array<std::string_view, 8> header_footer = {
        "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf"};
    for (std::string_view name : names)
        if (word == name) return true;
    for (std::string_view name : header_footer)
        if (word == name) return true;
    return false;
}

class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}

    ImportedText read() {
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                flush_run();
                // The 1000th open group is accepted and the next one throws.
                if (stack_.size() >= group_limit) throw std::runtime_error("too many open groups");
                stack_.push_back(state_);
            } else if (c == '}') {
                ++pos_;
                // Flushed before the state is restored, since the text inside the group carries
                // the group's marks.
                flush_run();
                if (stack_.empty()) throw std::runtime_error("a group closed that was never opened");
                state_ = stack_.back();
                stack_.pop_back();
            } else if (c == '\r' || c == '\n') {
                // Raw line ends only lay out the source; paragraphs come from \par.
                ++pos_;
            } else if (c == '\\') {
                ++pos_;
                if (pos_ >= in_.size()) break;
                control();
            } else {
                ++pos_;
                if (!state_.skip) emit(cp1252(static_cast<uint8_t>(c)));
            }
        }
        if (!stack_.empty()) throw std::runtime_error("a group is left open");
        // The last paragraph may lack a closing \par, so what is left is ended here.
        flush_run();
        end_paragraph();
        ImportedText text;
        text.blocks = std::move(blocks_);
        return text;
    }

private:
    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    void control() {
        const char c = in_[pos_];
        if (is_letter(c)) {
            control_word();
            return;
        }
        ++pos_;
        if (c == '\'') {
            if (pos_ + 2 > in_.size()) {
                pos_ = in_.size();
                return;
            }
            uint8_t byte = 0;
            const auto [end, error] = std::from_chars(in_.data() + pos_, in_.data() + pos_ + 2, byte, 16);
            const bool valid = error == std::errc() && end == in_.data() + pos_ + 2;
            // Both characters are consumed even if they are not hexadecimal digits, and such an
            // escape adds nothing.
            pos_ += 2;
            if (valid && !state_.skip) emit(cp1252(byte));
            return;
        }
        if (state_.skip) return;
        switch (c) {
        // Marks a destination that a reader may ignore; the rest of the group is skipped, whatever
        // its name.
        case '*': state_.skip = true; break;
        case '\\': case '{': case '}': emit(static_cast<char16_t>(c)); break;
        case '_': emit(0x2011); break;
        case '~': emit(u' '); break;
        default: break;
        }
    }

    // Reads letters, an optional signed number and one delimiting space, so "\b0 text" gives the
    // word b and the parameter 0 and leaves the position at "text". A number too big for 32 bits
    // counts as missing.
    void control_word() {
        const std::size_t name_start = pos_;
        while (pos_ < in_.size() && is_letter(in_[pos_])) ++pos_;
        const std::string_view word = in_.substr(name_start, pos_ - name_start);
        const std::size_t number_start = pos_;
        if (pos_ < in_.size() && in_[pos_] == '-') ++pos_;
        while (pos_ < in_.size() && is_digit(in_[pos_])) ++pos_;
        std::optional<int32_t> parameter;
        if (pos_ > number_start) {
            int32_t value = 0;
            const auto [end, error] = std::from_chars(in_.data() + number_start, in_.data() + pos_, value);
            if (error == std::errc() && end == in_.data() + pos_) parameter = value;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        // Handled before the skip check: binary data can hold braces and backslashes, which would
        // upset the group count if read as syntax, even inside a skipped group. The jump stops at
        // the end of the input.
        if (word == "bin") {
            if (parameter && *parameter > 0)
                pos_ = std::min(in_.size(), pos_ + static_cast<std::size_t>(*parameter));
            return;
        }
        if (state_.skip) return;
        if (skipped_destination(word)) {
            // Lasts until the group's closing brace restores the saved state.
            state_.skip = true;
        } else if (word == "b" || word == "i") {
            // A bare \b or \i switches the mark on; a parameter of 0 switches it off.
            flush_run();
            (word == "b" ? state_.bold : state_.italic) = !parameter || *parameter != 0;
        } else if (word == "plain") {
            flush_run();
            state_.bold = state_.italic = false;
        } else if (word == "u") {
            if (!parameter) return;
            pending_.push_back(static_cast<char16_t>(*parameter < 0 ? 65536 + *parameter : *parameter));
            fallback_ = state_.uc;
        } else if (word == "uc") {
            state_.uc = parameter ? static_cast<uint8_t>(std::clamp(*parameter, 0, 255)) : 1;
        } else if (word == "par" || word == "page") {
            flush_run();
            end_paragraph();
        } else if (word == "line") {
            emit(u'\n');
        } else if (word == "tab" || word == "emspace" || word == "enspace" || word == "nbsp") {
            emit(u' ');
        } else if (word == "ldots") {
            emit(0x2026);
        } else if (word == "bullet") {
            emit(0x2022);
        } else if (word == "emdash") {
            emit(0x2014);
        } else if (word == "endash") {
            emit(0x2013);
        } else if (word == "lquote") {
            emit(0x2018);
        } else if (word == "rquote") {
            emit(0x2019);
        } else if (word == "ldblquote") {
            emit(0x201C);
        } else if (word == "rdblquote") {
            emit(0x201D);
        }
    }

    void emit(char16_t unit) {
        if (fallback_ > 0) {
            --fallback_;
            return;
        }
        pending_.push_back(unit);
    }

    void flush_run() {
        if (pending_.empty()) return;
        std::string text;
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            char32_t c = pending_[i];
            // 0xD83D followed by 0xDE00 joins into U+1F600; a surrogate without its partner
            // becomes U+FFFD, since it has no valid UTF-8 form.
            if (U16_IS_LEAD(c) && i + 1 < pending_.size() && U16_IS_TRAIL(pending_[i + 1])) {
                c = U16_GET_SUPPLEMENTARY(c, pending_[i + 1]);
                ++i;
            } else if (U16_IS_SURROGATE(c)) {
                c = 0xFFFD;
            }
            text_helpers::append_utf8(text, c);
        }
        pending_.clear();
        runs_.push_back({std::move(text), state_.italic, state_.bold});
    }

    void end_paragraph() {
        end_block(std::move(runs_), Kind::paragraph, 1, {}, blocks_);
        // Makes sure the next paragraph starts without runs after the move.
        runs_.clear();
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    GroupState state_;
    std::vector<GroupState> stack_;
    std::u16string pending_;
    std::vector<ImportRun> runs_;
    std::vector<ImportBlock> blocks_;
    unsigned fallback_ = 0;
};

}  // namespace

ImportedText read_rtf(std::span<const uint8_t> bytes) {
    std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A UTF-8 byte order mark may stand before the header.
    if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
    if (input.size() < 5 || !input.starts_with("{\\rtf")) throw std::runtime_error("not a Rich Text file");
    return Reader(input).read();
}

}  // namespace quenbar::import::rtf
