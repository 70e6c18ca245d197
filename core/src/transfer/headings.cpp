/*
 * Finds the blocks of an imported text that read like chapter titles. chapter_lines joins the runs
 * of a block, trims them and hands lines of up to 80 characters to candidate, which tries the
 * patterns in a fixed order and takes the first that fits. Results keep document order and point
 * back to their block by index.
 */
#include "transfer/headings.h"

#include <optional>

#include "shared/pattern_tables.h"
#include "shared/text_helpers.h"

namespace quenbar::headings {
namespace {

constexpr std::size_t longest_line = 80;

// Empty when the group took no part in the match.
std::string group_text(std::string_view line, const patterns::Match& match, std::size_t group) {
    const auto span = match.group(group);
    return span ? std::string(line.substr(span->start, span->end - span->start)) : std::string();
}

std::string collapsed(std::string_view line) {
    const auto& whitespace = pattern_tables::chapter_headings().whitespace_run;
    std::string out;
    std::size_t at = 0;
    while (auto span = whitespace.find_whole(line, at)) {
        out.append(line.substr(at, span->start - at));
        out += ' ';
        at = span->end;
        // An empty match would leave `at` in place and repeat for ever.
        if (span->end == span->start) break;
    }
    out.append(line.substr(at));
    return out;
}

std::optional<ChapterLine> candidate(std::string_view line, uint32_t index) {
    const auto& table = pattern_tables::chapter_headings();
    for (const auto& pattern : table.headings)
        if (pattern.matches(line)) return ChapterLine{collapsed(line), index, false};
    // The numeral in group 1 must also be well formed; if it is not, the line goes on to the
    // patterns below.
    if (auto match = table.roman_with_title.find(line))
        if (table.well_formed_roman.matches(group_text(line, *match, 1))) return ChapterLine{collapsed(line), index, false};
    if (auto match = table.bare_number.find(line)) {
        const std::string digits = group_text(line, *match, 1);
        // Passing through a number drops leading zeros: "07" becomes "Chapter 7".
        return ChapterLine{"Chapter " + std::to_string(std::stoul(digits)), index, true};
    }
    if (auto match = table.bare_roman.find(line))
        if (table.well_formed_roman.matches(group_text(line, *match, 1))) return ChapterLine{collapsed(line), index, true};
    return std::nullopt;
}

}  // namespace

std::vector<ChapterLine> chapter_lines(const std::vector<import::ImportBlock>& blocks) {
    std::vector<ChapterLine> lines;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto& block = blocks[i];
        if (block.kind == import::ImportBlock::Kind::sceneBreak) continue;
        std::string joined;
        for (const auto& run : block.runs) joined += run.text;
        const std::string_view line = text_helpers::trim_white_space(joined);
        if (line.empty()) continue;
        std::size_t count = 0;
        // Counts characters, not bytes, and stops at 81 so that a long paragraph is not decoded to
        // its end.
        for (std::size_t pos = 0; pos < line.size() && count <= longest_line; ++count) text_helpers::next_char(line, pos);
        if (count > longest_line) continue;
        try {
            if (auto found = candidate(line, static_cast<uint32_t>(i))) lines.push_back(std::move(*found));
        } catch (const patterns::MatchError&) {
            // A line the engine gives up on is no chapter line.
        }
    }
    return lines;
}

}  // namespace quenbar::headings
