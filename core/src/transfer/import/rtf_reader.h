#pragma once
// Rich Text: one pass over the RTF syntax keeping paragraphs, italic, bold, line
// breaks, typographic characters and scene breaks; every destination a manuscript
// does not need is skipped.

#include <cstdint>
#include <span>

#include "transfer/import/imported_text.h"

namespace quenbar::import::rtf {

// More open groups than this is no document any editor writes.
inline constexpr std::size_t group_limit = 1000;

// Throws std::runtime_error on a bad header, unbalanced groups or too deep a nesting.
ImportedText read_rtf(std::span<const uint8_t> bytes);

}  // namespace quenbar::import::rtf
