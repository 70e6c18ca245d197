#pragma once
// OpenDocument text: the body's paragraphs and headings in order, italic and bold
// from the styles that apply to each piece of text along their parent chains.

#include <cstdint>
#include <span>

#include "transfer/import/imported_text.h"

namespace quenbar::import {

ImportedText read_odt(std::span<const uint8_t> bytes);

}  // namespace quenbar::import
