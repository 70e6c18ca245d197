/*
 * Turns the runs that readers gather into finished blocks. push_run builds a paragraph's run list
 * piece by piece, and end_block then settles what the list becomes: nothing, a scene break or a
 * block. Neither keeps state between calls, so the caller owns the run list and starts a fresh one
 * for the next paragraph.
 */
#include "transfer/import/imported_text.h"

#include <algorithm>

#include "shared/text_helpers.h"

namespace quenbar::import {

bool any_heading(const std::vector<ImportBlock>& blocks) {
    return std::any_of(blocks.begin(), blocks.end(),
                       [](const ImportBlock& b) { return b.kind == ImportBlock::Kind::heading; });
}

void push_run(std::vector<ImportRun>& runs, std::string text, bool italic, bool bold) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().italic == italic && runs.back().bold == bold) {
        runs.back().text += text;
        return;
    }
    runs.push_back({std::move(text), italic, bold});
}

void end_block(std::vector<ImportRun> runs, ImportBlock::Kind kind, uint8_t level, BlockEnd how,
               std::vector<ImportBlock>& out) {
    if (runs.empty()) return;
    if (how.trim_outer_space) {
        runs.front().text = std::string(text_helpers::trim_white_space_start(runs.front().text));
        // Trimming the end leaves a prefix, so cutting the string to that length is enough.
        runs.back().text.resize(text_helpers::trim_white_space_end(runs.back().text).size());
    }
    // The test runs on the joined text, so a change of marks inside the line cannot hide a scene
    // break.
    std::string joined;
    for (const ImportRun& run : runs) joined += run.text;
    const std::string_view trimmed = text_helpers::trim_white_space(joined);
    if (trimmed.empty()) return;
    if ((kind != ImportBlock::Kind::heading || how.heading_may_break) && blocks::is_scene_break(trimmed)) {
        out.push_back({{}, ImportBlock::Kind::sceneBreak, 1});
        return;
    }
    // Level 0 becomes 1 and level 7 becomes 3.
    if (kind == ImportBlock::Kind::heading) level = std::clamp<uint8_t>(level, 1, 3);
    out.push_back({blocks::merge_runs(std::move(runs)), kind, kind == ImportBlock::Kind::heading ? level : uint8_t{1}});
}

}  // namespace quenbar::import
