#pragma once
// What the text just typed turns into: a block shortcut, an inline mark, or a
// typographic replacement. Pure functions over the editor's context.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <quenbar/records.h>

#include "shared/pattern_tables.h"

namespace quenbar::input_rules {

struct MarkRule {
    const patterns::Pattern& pattern;
    Mark mark;
};

// The inline mark rules in the order they are tried; built once.
const std::array<MarkRule, 7>& MARK_RULES();
// The typography rules in the order they are tried; built once.
const std::array<pattern_tables::Replacement, 22>& TYPOGRAPHY_RULES();

// At most one effect; offsets are UTF-16 code units into textBefore + typed.
std::optional<InputRuleEffect> apply(const InputContext& context, bool typography);
// The same with typography on.
std::optional<InputRuleEffect> apply(const InputContext& context);

// UTF-16 code units of the characters that end at or before `byte_offset`.
uint32_t utf16_offset(std::string_view text, std::size_t byte_offset);

}  // namespace quenbar::input_rules
