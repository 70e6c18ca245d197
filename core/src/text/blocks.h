#pragma once
// Styled blocks: the small heading/paragraph/scene-break model that imported,
// pasted and plain text pass through before it becomes chapter HTML.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenbar::blocks {

struct StyledRun {
    std::string text;  // a line feed is a line break inside the block
    bool italic = false;
    bool bold = false;
    bool operator==(const StyledRun&) const = default;
};

struct StyledBlock {
    enum class Kind { heading, paragraph, sceneBreak };
    std::vector<StyledRun> runs;  // none for a scene break
    Kind kind = Kind::paragraph;
    uint8_t level = 1;  // 1 to 3, headings only
    bool operator==(const StyledBlock&) const = default;
};

// Drops empty runs and joins neighbours of equal style.
std::vector<StyledRun> merge_runs(std::vector<StyledRun> runs);

bool is_scene_break(std::string_view line);

// Inline HTML of runs: bold outside, italic inside.
std::string runs_to_html(const std::vector<StyledRun>& runs);

std::string block_to_html(const StyledBlock& block);
std::string to_html(const std::vector<StyledBlock>& blocks);

}  // namespace quenbar::blocks
