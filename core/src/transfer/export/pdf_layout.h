#pragma once
// A PDF under construction: US Letter pages of placed glyph runs, the fonts chosen
// for each style and character, and the cursor. Paragraphs are broken into ragged
// lines by the Unicode line-break, grapheme and bidirectional rules.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <quenbar/records.h>

#include "transfer/export/pdf_fonts.h"
#include "transfer/export/pdf_shaping.h"

namespace quenbar::export_::pdf {

inline constexpr float kPageWidth = 612, kPageHeight = 792;
inline constexpr float kMargin = 72, kMeasure = 468, kBottom = 720;

struct PdfParagraphStyle {
    float size = 12;
    float line_height = 24;
    float indent = 0;
    float first_line_indent = 0;
    bool bold = false, italic = false, mono = false, centred = false;
};

struct PdfPiece {
    std::string text;
    FontId font;
};

struct LineBreakers;

struct PdfLayout {
    PdfLayout();
    ~PdfLayout();
    PdfLayout(PdfLayout&&) noexcept;
    PdfLayout& operator=(PdfLayout&&) noexcept;

    std::vector<std::vector<PdfItem>> pages;
    std::map<int, FontId> base_fonts;
    std::map<std::pair<int, char32_t>, FontId> character_fonts;
    std::map<int, std::optional<FontId>> ascii_fonts;
    std::map<FontId, std::unique_ptr<PdfFontEntry>> loaded_fonts;
    std::optional<PreviewTypeface> typeface;
    float y = kMargin;
    bool right_to_left = false;
    std::string language;  // the manuscript's tag: it picks the regional forms of the CJK faces
    std::unique_ptr<LineBreakers> breakers;  // ICU iterators, made once per layout

    // Appends an empty page and puts the cursor at its top.
    void new_page();
};

struct BegunDocument {
    PdfLayout layout;
    PdfParagraphStyle body;  // centred, body size and line height
};

// Lays out the title block on the first page; throws the font errors.
BegunDocument begin_document(std::string_view title, std::string_view author, bool right_to_left,
                             const std::optional<PreviewStyle>& style, std::string_view language = {});

FontId font_for_char(PdfLayout& layout, bool bold, bool italic, bool mono, char32_t c);
PdfFontEntry& loaded_font(PdfLayout& layout, FontId id);

void add_text_paragraph(PdfLayout& layout, std::string_view text, const PdfParagraphStyle& style);
void break_lines(PdfLayout& layout, const std::vector<TextRun>& runs, const PdfParagraphStyle& style);
void place_line(PdfLayout& layout, std::vector<PdfPiece>& line, const PdfParagraphStyle& style, bool first_line);
void push_piece(std::vector<PdfPiece>& line, std::string_view text, FontId font);
// Width in em, shaped in the document's direction.
float measure_text(PdfLayout& layout, FontId font, std::string_view text);
// Shapes one piece onto the line and advances the running x.
void shape_piece(PdfLayout& layout, float line_y, std::vector<PdfItem>& items, float& x,
                 const PdfParagraphStyle& style, FontId font, std::string_view text, bool right_to_left);

}  // namespace quenbar::export_::pdf
