/*
 * Finds quoted passages in a chapter and turns them into spans of its blocks. The blocks are
 * flattened into one text with single spaces, the quote is collapsed the same way, and a cursor
 * searches for it; the map kept beside the text leads each match back to block offsets. Text and
 * map must stay the same length, since a match position indexes both.
 */
#include "editorial/reader.h"

#include "text/document.h"
#include "editorial/spacing.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::editorial::reader {
namespace {

std::u32string code_points(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) out += text_helpers::next_char(text, pos);
    return out;
}

// The one place that adds to the flat text, which keeps text and map in step.
void append(FlatText& flat, char32_t c, FlatChar source) {
    flat.text += c;
    flat.chars.push_back(source);
}

}  // namespace

// Puts a space at both ends of each block and shares it between neighbours: "Hi  you" and "Bye"
// become " Hi you Bye ".
FlatText flatten_blocks(const std::vector<DocBlock>& blocks) {
    FlatText flat;
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (flat.text.empty() || flat.text.back() != U' ') append(flat, U' ', {true, 0, 0, 1});
        const std::string text = document::block_text(blocks[b]);
        uint32_t u = 0;
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = text_helpers::next_char(text, pos);
            // Offsets count UTF-16 units, and characters above 0xFFFF take two of them.
            const uint32_t length = c > 0xFFFF ? 2 : 1;
            if (spacing::is_space(c)) {
                // Repeated spaces are dropped from the text but still advance u, so later offsets
                // fit the original block.
                if (flat.text.back() != U' ') append(flat, U' ', {false, b, u, length});
            } else {
                append(flat, c, {false, b, u, length});
            }
            u += length;
        }
        if (flat.text.back() != U' ') append(flat, U' ', {true, 0, 0, 1});
    }
    return flat;
}

std::optional<std::size_t> MatchCursor::next_match() {
    if (needle_.empty() || from_ > flat_.text.size()) return std::nullopt;
    const std::size_t at = flat_.text.find(needle_, from_);
    if (at == std::u32string::npos) {
        from_ = flat_.text.size() + 1;
        return std::nullopt;
    }
    // Moves on by one, not by the needle's length, so "aa" is found in "aaa" at 0 and at 1.
    from_ = at + 1;
    return at;
}

std::u32string normalized_quote(std::string_view quote) { return code_points(spacing::collapse(quote)); }

// Gives one span per block touched: "you Bye" in the example above yields 4 to 7 in block 0 and 0
// to 3 in block 1. A range that is empty, too long or bounded by a separator yields none.
std::vector<TextSpan> spans_of(const FlatText& flat, std::size_t start, std::size_t length) {
    const std::size_t l = start, o = start + length;
    if (l >= o || o > flat.chars.size() || flat.chars[l].separator || flat.chars[o - 1].separator) return {};
    std::vector<TextSpan> spans;
    for (std::size_t i = l; i < o; ++i) {
        const FlatChar& c = flat.chars[i];
        if (c.separator) continue;
        if (!spans.empty() && spans.back().block == c.block)
            spans.back().end = c.offset + c.length;
        else
            spans.push_back({c.block, c.offset, c.offset + c.length});
    }
    return spans;
}

// The occurrence counts from zero. Without one the quote must be unique; a second match gives an
// empty result instead of a guess.
std::vector<TextSpan> locate_occurrence(const FlatText& flat, std::string_view quote,
                                        std::optional<uint32_t> occurrence) {
    MatchCursor cursor(flat, normalized_quote(quote));
    std::optional<std::size_t> match;
    if (occurrence) {
        for (uint32_t skipped = 0; skipped < *occurrence; ++skipped)
            if (!cursor.next_match()) return {};
        match = cursor.next_match();
    } else {
        match = cursor.next_match();
        if (match && cursor.next_match()) return {};
    }
    if (!match) return {};
    return spans_of(flat, *match, cursor.needle_length());
}

Document chapter_document(store::Connection& connection, const std::string& book_id, const std::string& chapter_id) {
    const auto summary = store::chapter_summary(connection, chapter_id);
    if (summary.projectId != book_id) throw CoreError::refused("Chapter not found in this manuscript.");
    return document::from_html(store::chapter_html(connection, chapter_id));
}

// A CoreError, such as a chapter of another manuscript, counts as not anchored; other exceptions
// pass through.
bool anchor_evidence(store::Connection& connection, const std::string& book_id, const Evidence& evidence) {
    try {
        const Document document = chapter_document(connection, book_id, evidence.chapterId);
        const std::string quote = spacing::collapse(evidence.quote);
        if (quote.empty() || text_helpers::utf16_length(quote) > 2000) return false;
        return !locate_occurrence(flatten_blocks(document.blocks), quote, evidence.occurrence).empty();
    } catch (const CoreError&) {
        return false;
    }
}

}  // namespace quenbar::editorial::reader
