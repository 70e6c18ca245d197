#pragma once
// Passage anchoring: a chapter's blocks as one searchable text with a map back to
// block offsets, so quoted passages can be found across runs and paragraphs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quenbar/records.h>

namespace quenbar::store {
class Connection;
}

namespace quenbar::editorial::reader {

struct FlatChar {
    bool separator = false;
    uint32_t block = 0;
    uint32_t offset = 0;  // UTF-16 units into the block's text
    uint32_t length = 1;
};

// One code point of `text` per entry of `chars`.
struct FlatText {
    std::u32string text;
    std::vector<FlatChar> chars;
};

FlatText flatten_blocks(const std::vector<DocBlock>& blocks);

// Start positions of every match, overlapping ones included.
class MatchCursor {
public:
    MatchCursor(const FlatText& flat, std::u32string needle) : flat_(flat), needle_(std::move(needle)) {}
    std::optional<std::size_t> next_match();
    std::size_t needle_length() const { return needle_.size(); }

private:
    const FlatText& flat_;
    std::u32string needle_;
    std::size_t from_ = 0;
};

// The quote with its white space collapsed, as code points.
std::u32string normalized_quote(std::string_view quote);
std::vector<TextSpan> locate_occurrence(const FlatText& flat, std::string_view quote,
                                        std::optional<uint32_t> occurrence);
// The spans of a match already found.
std::vector<TextSpan> spans_of(const FlatText& flat, std::size_t start, std::size_t length);

Document chapter_document(store::Connection& connection, const std::string& book_id, const std::string& chapter_id);
bool anchor_evidence(store::Connection& connection, const std::string& book_id, const Evidence& evidence);

}  // namespace quenbar::editorial::reader
