#pragma once
// Reading JSON that comes from outside (model replies, stored values) without trusting it:
// a nesting limit, an optional refusal of repeated keys, and reads that stop after one value.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quenbar::safe_json {

// Objects keep their members ordered by key, so writing them is in byte order.
using Value = nlohmann::json;

constexpr int nesting_limit = 128;

enum class Keys { last_wins, refuse_repeated };

// Reads one value from the start of `text` (leading white space skipped) and stops at its
// end; whatever follows is not looked at. Nothing on a syntax error, an early end or
// nesting deeper than the limit.
std::optional<Value> parse_first(std::string_view text, Keys keys = Keys::last_wins);

// The whole text must be one value, with only white space after it.
std::optional<Value> parse_whole(std::string_view text, Keys keys = Keys::last_wins);

// `parse_first`, kept only when the value is an object.
std::optional<Value> parse_object_strict(std::string_view text, Keys keys = Keys::last_wins);

// The object a model wrote somewhere in its answer: read from the first "{", and once more
// with raw control characters inside strings escaped.
std::optional<Value> parse_object(std::string_view text);

// Raw characters below U+0020 inside string literals become \u00XX escapes.
std::string escape_control_chars(std::string_view text);

// Compact text, members in byte order of their keys, doubles always with a fraction.
std::string write(const Value& value);

}  // namespace quenbar::safe_json
