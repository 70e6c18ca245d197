#pragma once
// Word documents: the paragraphs of word/document.xml with their italic, bold and
// heading styles, the title paragraph and scene breaks. Pictures, deletions and
// field instructions are left out.

#include <cstdint>
#include <span>

#include "transfer/import/imported_text.h"

namespace quenbar::import {

inline constexpr const char* pictures_note = "Images were left out — Quenbar stores prose, not pictures.";

// Throws on a package or document that cannot be read.
ImportedText read_docx(std::span<const uint8_t> bytes);

}  // namespace quenbar::import
