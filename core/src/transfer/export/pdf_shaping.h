#pragma once
// Shaping one piece of text in one face into positioned glyphs, with the per-face
// buffer, shaping plans and width caches that keep repeated words cheap.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "transfer/export/pdf_fonts.h"

struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;
struct hb_shape_plan_t;

namespace quenbar::export_::pdf {

struct PdfGlyph {
    uint32_t glyph = 0;
    uint32_t start = 0;  // the cluster's bytes in the piece text
    uint32_t end = 0;
    float x_advance = 0, x_offset = 0, y_offset = 0, y_advance = 0;  // in em
};

// One shaped piece placed on a line; x and y are its baseline start.
struct PdfItem {
    std::string text;
    std::vector<PdfGlyph> glyphs;  // visual order
    FontId font;
    float x = 0, y = 0, size = 0;
    bool right_to_left = false;  // the glyphs run against the text's order
};

// Widths kept per face and direction; past this many words new ones are measured only.
inline constexpr size_t kWidthCacheLimit = 24000;

class PdfFontEntry {
public:
    // Throws Io "A system font could not be read." when the face does not parse.
    PdfFontEntry(FontId id, std::shared_ptr<const FontFileData> data);
    ~PdfFontEntry();
    PdfFontEntry(const PdfFontEntry&) = delete;
    PdfFontEntry& operator=(const PdfFontEntry&) = delete;

    std::vector<PdfGlyph> shape(std::string_view text, bool right_to_left);
    float measure(std::string_view text, bool right_to_left);
    // Advance of a glyph in em, as the face's metrics give it.
    float advance(uint32_t glyph) const;
    // The glyph the face's character map gives `c`, 0 when it has none.
    uint32_t nominal_glyph(char32_t c) const;

    FontId id() const { return id_; }
    hb_face_t* face() const { return face_; }
    unsigned units_per_em() const { return upem_; }
    size_t cached_widths(bool right_to_left) const { return widths_[right_to_left ? 1 : 0].size(); }
    size_t plans() const { return plans_.size(); }

private:
    FontId id_;
    std::shared_ptr<const FontFileData> data_;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    unsigned upem_ = 1000;
    std::map<std::tuple<uint32_t, int, std::string>, hb_shape_plan_t*> plans_;
    std::unordered_map<std::string, float> widths_[2];

    hb_shape_plan_t* fill(std::string_view text, bool right_to_left);
};

}  // namespace quenbar::export_::pdf
