/*
 * Turns styled blocks into chapter HTML and holds two helpers for building such blocks. Data runs
 * downwards: to_html joins the output of block_to_html, which wraps what runs_to_html makes of a
 * block's runs. The functions share no state, and runs need not be merged before they are written.
 */
#include "text/blocks.h"

#include "text/html.h"
#include "shared/pattern_tables.h"
#include "shared/text_helpers.h"

namespace quenbar::blocks {

std::vector<StyledRun> merge_runs(std::vector<StyledRun> runs) {
    std::vector<StyledRun> merged;
    for (StyledRun& run : runs) {
        // Skipping before comparing lets the neighbours of an empty run join: italic "a", plain
        // "", italic "b" become one italic "ab".
        if (run.text.empty()) continue;
        if (!merged.empty() && merged.back().italic == run.italic && merged.back().bold == run.bold) {
            merged.back().text += run.text;
        } else {
            merged.push_back(std::move(run));
        }
    }
    return merged;
}

bool is_scene_break(std::string_view line) {
    std::string_view trimmed = text_helpers::trim_white_space(line);
    if (trimmed.empty()) return false;
    std::size_t count = 0;
    // Counts characters rather than bytes, so a line of multi-byte ornaments is not rejected early
    // by the limit of 40.
    for (std::size_t pos = 0; pos < trimmed.size(); ++count) text_helpers::next_char(trimmed, pos);
    if (count > 40) return false;
    try {
        return pattern_tables::scene_break().matches(trimmed);
    } catch (const patterns::MatchError&) {
        // A failed match counts as ordinary text.
        return false;
    }
}

std::string runs_to_html(const std::vector<StyledRun>& runs) {
    std::string out;
    bool strong = false;
    bool em = false;
    for (const StyledRun& run : runs) {
        // The inner em has to close before strong opens or closes, or the tags would overlap. Bold
        // italic followed by plain italic therefore closes both and opens em again.
        if (em && (!run.italic || run.bold != strong)) {
            out += "</em>";
            em = false;
        }
        if (strong && !run.bold) {
            out += "</strong>";
            strong = false;
        } else if (!strong && run.bold) {
            out += "<strong>";
            strong = true;
        }
        if (!em && run.italic) {
            out += "<em>";
            em = true;
        }
        // Escaping comes first, so the break tags added here are not escaped themselves.
        for (char c : html::escape_text(run.text)) {
            if (c == '\n') {
                out += "<br>";
            } else {
                out += c;
            }
        }
    }
    if (em) out += "</em>";
    if (strong) out += "</strong>";
    return out;
}

std::string block_to_html(const StyledBlock& block) {
    switch (block.kind) {
    case StyledBlock::Kind::heading: {
        std::string level = std::to_string(block.level);
        return "<h" + level + ">" + runs_to_html(block.runs) + "</h" + level + ">";
    }
    case StyledBlock::Kind::paragraph: return "<p>" + runs_to_html(block.runs) + "</p>";
    case StyledBlock::Kind::sceneBreak: return "<hr>";
    }
    return {};
}

std::string to_html(const std::vector<StyledBlock>& blocks) {
    std::string out;
    for (const StyledBlock& block : blocks) out += block_to_html(block);
    return out;
}

}  // namespace quenbar::blocks
