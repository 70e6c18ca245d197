#pragma once
// Embedding one face in a PDF: subset once to the glyphs drawn, as a Type0 font
// with Identity-H codes over a CIDFontType2 (TrueType outlines) or CIDFontType0
// (CFF outlines) descendant, widths and a ToUnicode map from each glyph's text.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "transfer/export/pdf_objects.h"
#include "transfer/export/pdf_shaping.h"

namespace quenbar::export_::pdf {

struct UsedGlyphs {
    std::set<uint32_t> glyphs;               // glyph ids of the face
    std::map<uint32_t, std::string> texts;   // the text a glyph first drew
};

// Writes the font into object `font_object`; returns the content code of each used glyph.
std::map<uint32_t, uint16_t> embed_font(PdfObjects& objects, uint32_t font_object, const PdfFontEntry& face,
                                        const UsedGlyphs& used);

}  // namespace quenbar::export_::pdf
