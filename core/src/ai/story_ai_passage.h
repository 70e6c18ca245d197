#pragma once
// Cutting long texts into passages for a language model: each passage ends at a natural
// break near its weight budget, and the next one starts a little before that end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace quenbar::story_ai {

// 1 below U+0080, 2 below U+0800, 4 from there up: a budget is roughly a model's tokens.
uint64_t char_weight(char32_t c);
uint64_t text_weight(std::string_view text);

struct PassageSplitter {
    std::string_view text;
    std::size_t start = 0;
    uint64_t budget = 0;
};

// The next passage as a byte range of the text, or nothing once the text is used up.
// A passage holds at least one character and the next one starts after its start, so a
// walk ends whatever the budget.
std::optional<std::pair<std::size_t, std::size_t>> next_passage(PassageSplitter& state);

// The first passage of a text at a budget, untrimmed; empty for an empty text.
std::string_view first_passage(std::string_view text, uint64_t budget);

}  // namespace quenbar::story_ai
