#pragma once
// A line difference of two texts (Myers, linear space) with a time budget: once
// the budget is spent, whatever is still unexplored is reported as one replaced
// block, so the result always rebuilds both texts, only less finely.

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quenbar::line_diff {

enum class OpKind { equal, deleted, inserted, replaced };

// Half-open line ranges of the old and the new text.
struct Op {
    OpKind kind;
    std::size_t old_start, old_end, new_start, new_end;
    bool operator==(const Op&) const = default;
};

// Each line keeps its line break; a last line without one is kept too.
std::vector<std::string_view> split_lines(std::string_view text);

std::vector<Op> diff_lines(const std::vector<std::string_view>& old_lines,
                           const std::vector<std::string_view>& new_lines, std::chrono::milliseconds budget);

}  // namespace quenbar::line_diff
