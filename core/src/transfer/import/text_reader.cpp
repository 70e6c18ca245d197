/*
 * Turns raw bytes or a string into import blocks. Bytes are first decoded to UTF-8 with plain
 * newlines; the text is then walked line by line, each line trimmed. The plain reader makes a
 * block of each non-empty line, while the Markdown reader gathers lines until a blank line, a
 * heading or a scene break ends the paragraph. One heading anywhere sends the whole text to the
 * Markdown reader, and the test for hard wrapping runs on the plain path alone.
 */
#include "transfer/import/text_reader.h"

#include <unicode/utf16.h>

#include "text/editor_text.h"
#include "transfer/import/plain_paragraph.h"
#include "shared/text_helpers.h"

namespace quenbar::import {
namespace {

using Kind = ImportBlock::Kind;

template <typename Visit>
void for_each_trimmed_line(std::string_view text, Visit visit) {
    std::size_t start = 0;
    // With <= a text ending in a newline gives one last empty line, and an empty text gives one
    // empty visit: "a\n" visits "a", then "".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        visit(text_helpers::trim_white_space(text.substr(start, end - start)));
        start = end + 1;
    }
}

// Halving the size drops an odd last byte, so unit() reads whole pairs only.
std::string decode_utf16(std::span<const uint8_t> bytes, bool little_endian) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char16_t {
        const uint8_t a = bytes[2 * i];
        const uint8_t b = bytes[2 * i + 1];
        return little_endian ? static_cast<char16_t>(a | (b << 8)) : static_cast<char16_t>((a << 8) | b);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        // The bounds test must come before unit(i + 1), which would otherwise read past the end.
        // The units D83D DE00 become the one character U+1F600, while a surrogate without its
        // partner becomes U+FFFD.
        if (U16_IS_LEAD(c) && i + 1 < units && U16_IS_TRAIL(unit(i + 1))) {
            c = U16_GET_SUPPLEMENTARY(c, unit(i + 1));
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = 0xFFFD;
        }
        text_helpers::append_utf8(out, c);
    }
    return out;
}

std::string decode_utf8(std::span<const uint8_t> bytes) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(raw.size());
    for (std::size_t pos = 0; pos < raw.size();) {
        const std::size_t before = pos;
        const char32_t c = text_helpers::next_char(raw, pos);
        // U+FFFD from next_char marks bad bytes, unless the three bytes read are that character's
        // own encoding. Everything else is copied byte for byte.
        if (c == 0xFFFD && !(pos - before == 3 && raw.substr(before, 3) == "\xEF\xBF\xBD")) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(raw.substr(before, pos - before));
        }
    }
    return out;
}

// Closing quotes and brackets count too, since a sentence may end inside them. The curly ones take
// several bytes, hence whole strings are compared.
bool ends_sentence(std::string_view line) {
    for (std::string_view end : {".", "!", "?", "\"", ")", "'", "’", "”"})
        if (line.ends_with(end)) return true;
    return false;
}

}  // namespace

std::string decode_text(std::span<const uint8_t> bytes) {
    std::string text;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        text = decode_utf8(bytes.subspan(3));
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text = decode_utf16(bytes.subspan(2), true);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        text = decode_utf16(bytes.subspan(2), false);
    } else {
        text = decode_utf8(bytes);
    }
    return text_helpers::normalize_newlines(text);
}

ImportedText plain_paragraphs(std::string_view text) {
    ImportedText result;
    for_each_trimmed_line(text, [&](std::string_view line) {
        if (line.empty()) return;
        if (blocks::is_scene_break(line)) {
            result.blocks.push_back({{}, Kind::sceneBreak, 1});
        } else {
            result.blocks.push_back({{{std::string(line), false, false}}, Kind::paragraph, 1});
        }
    });
    return result;
}

bool looks_hard_wrapped(std::string_view text) {
    std::size_t lines = 0;
    std::size_t long_lines = 0;
    std::size_t ended = 0;
    for_each_trimmed_line(text, [&](std::string_view line) {
        if (line.empty()) return;
        ++lines;
        const std::size_t length = text_helpers::scalar_count(line);
        if (length >= 55 && length <= 80) ++long_lines;
        if (ends_sentence(line)) ++ended;
    });
    if (lines < 20) return false;
    const double n = static_cast<double>(lines);
    // Both shares are strict. Of 20 lines, 13 of wrapped length and 9 ending a sentence pass (0.65
    // and 0.45); 12 of wrapped length do not, as 0.6 is not above 0.6.
    return static_cast<double>(long_lines) / n > 0.6 && static_cast<double>(ended) / n < 0.5;
}

PlainText read_plain_text(std::string_view text) {
    bool markdown = false;
    for_each_trimmed_line(text, [&](std::string_view line) {
        if (!markdown && editor_text::heading_line(line)) markdown = true;
    });
    if (markdown) return {read_markdown(text), std::nullopt};
    PlainText result{plain_paragraphs(text), std::nullopt};
    if (looks_hard_wrapped(text)) result.wrapped_source = std::string(text);
    return result;
}

ImportedText read_markdown(std::string_view text) {
    ImportedText result;
    std::vector<std::string> pending;
    for_each_trimmed_line(text, [&](std::string_view line) {
        if (line.empty()) {
            flush_paragraph(pending, result.blocks);
        } else if (auto heading = editor_text::heading_line(line)) {
            // The waiting lines go out before the heading is added, which keeps the blocks in text
            // order.
            flush_paragraph(pending, result.blocks);
            result.blocks.push_back(
                {blocks::merge_runs(editor_text::read_emphasis(heading->text, true)), Kind::heading, heading->level});
        } else if (blocks::is_scene_break(line)) {
            flush_paragraph(pending, result.blocks);
            result.blocks.push_back({{}, Kind::sceneBreak, 1});
        } else {
            pending.emplace_back(line);
        }
    });
    // A text without a final newline or blank line still has its last paragraph waiting here.
    flush_paragraph(pending, result.blocks);
    result.has_headings = any_heading(result.blocks);
    return result;
}

}  // namespace quenbar::import
