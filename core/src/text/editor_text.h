#pragma once
// Chapters as plain text with a light Markdown flavour: heading lines, inline
// emphasis read and written, the chapter's text form, and the word counts that
// every stored count follows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/blocks.h"

namespace quenbar::editor_text {

struct HeadingLine {
    uint8_t level;  // 1 to 3
    std::string text;
    bool operator==(const HeadingLine&) const = default;
};

std::optional<HeadingLine> heading_line(std::string_view line);

// Emphasis with "*" (and "_" when `underscores`) and backslash escapes.
std::vector<blocks::StyledRun> read_emphasis(std::string_view text, bool underscores);

std::string write_emphasis(const std::vector<blocks::StyledRun>& runs);
// Appends `piece` with a backslash before every "*" and "\".
void escape_emphasis(std::string& output, std::string_view piece);
// Appends the closing markers before the output's trailing white space.
void close_emphasis(std::string& output, bool italic, bool bold);

// The chapter HTML as Markdown-flavoured text, blocks separated by blank lines.
std::string chapter_text(std::string_view html);

// Words of each block's joined run texts, summed; words never join across blocks.
uint64_t count_words(const std::vector<blocks::StyledBlock>& blocks);
uint64_t count_text_words(std::string_view text);

// Runs of white space become one space; none at either end.
std::string collapse_whitespace(std::string_view text);

}  // namespace quenbar::editor_text

namespace quenbar::help {

// One byte of a mail link: unreserved characters stay, others become "%XX".
std::string percent_encode_byte(unsigned char byte);

}  // namespace quenbar::help
