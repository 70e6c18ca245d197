/*
 * Turns text into positioned glyphs with HarfBuzz, one object per font face. Both shape and
 * measure go through fill, which loads the shared buffer and finds the plan for its script and
 * direction; they then run that plan on the buffer and read the results from it. The buffer, plans
 * and width caches change without locking, so one entry must not be used by two threads at once.
 */
#include "transfer/export/pdf_shaping.h"

#include <hb.h>

#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::export_::pdf {

PdfFontEntry::PdfFontEntry(FontId id, std::shared_ptr<const FontFileData> data) : id_(id), data_(std::move(data)) {
    // The blob borrows the shared file bytes, which outlive the entry through data_.
    hb_blob_t* blob = hb_blob_create(data_->bytes.data(), static_cast<unsigned>(data_->bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face_ = hb_face_create(blob, id.index);
    // The face keeps its own reference to the blob, so this gives up only the local one.
    hb_blob_destroy(blob);
    upem_ = hb_face_get_upem(face_);
    // HarfBuzz returns an empty face, not null, for data it cannot parse. The face is freed here
    // because the destructor does not run when a constructor throws.
    if (hb_face_get_glyph_count(face_) == 0 || upem_ == 0) {
        hb_face_destroy(face_);
        throw CoreError::io(localization::text("A system font could not be read."));
    }
    font_ = hb_font_create(face_);
    // Positions now come out in font units, so dividing by upem_ gives em: 1024 in a 2048-unit
    // face is 0.5.
    hb_font_set_scale(font_, static_cast<int>(upem_), static_cast<int>(upem_));
    buffer_ = hb_buffer_create();
}

PdfFontEntry::~PdfFontEntry() {
    for (auto& [key, plan] : plans_) hb_shape_plan_destroy(plan);
    hb_buffer_destroy(buffer_);
    hb_font_destroy(font_);
    hb_face_destroy(face_);
}

hb_shape_plan_t* PdfFontEntry::fill(std::string_view text, bool right_to_left) {
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf8(buffer_, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer_, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // The guess fills in only unset properties, so the direction chosen above stays and the script
    // comes from the text.
    hb_buffer_guess_segment_properties(buffer_);
    // No language is given: the guess would otherwise take the process locale's.
    hb_buffer_set_language(buffer_, HB_LANGUAGE_INVALID);
    hb_segment_properties_t props;
    hb_buffer_get_segment_properties(buffer_, &props);
    // Text of only digits or spaces yields no script. Both copies are changed because the plan and
    // the buffer must agree when the plan is executed.
    if (props.script == HB_SCRIPT_INVALID) {
        props.script = HB_SCRIPT_UNKNOWN;
        hb_buffer_set_script(buffer_, HB_SCRIPT_UNKNOWN);
    }
    auto key = std::make_tuple(static_cast<uint32_t>(props.script), static_cast<int>(props.direction), std::string());
    auto it = plans_.find(key);
    if (it == plans_.end()) {
        it = plans_.emplace(key, hb_shape_plan_create(face_, &props, nullptr, 0, nullptr)).first;
    }
    return it->second;
}

std::vector<PdfGlyph> PdfFontEntry::shape(std::string_view text, bool right_to_left) {
    hb_shape_plan_execute(fill(text, right_to_left), font_, buffer_, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    std::vector<PdfGlyph> glyphs(count);
    const float scale = 1.0f / static_cast<float>(upem_);
    const auto text_end = static_cast<uint32_t>(text.size());
    for (unsigned i = 0; i < count; ++i) {
        PdfGlyph& g = glyphs[i];
        g.glyph = info[i].codepoint;
        // Clusters are byte offsets because the text was added as UTF-8.
        g.start = info[i].cluster;
        g.x_advance = static_cast<float>(pos[i].x_advance) * scale;
        g.x_offset = static_cast<float>(pos[i].x_offset) * scale;
        g.y_offset = static_cast<float>(pos[i].y_offset) * scale;
        g.y_advance = static_cast<float>(pos[i].y_advance) * scale;
    }
    // A group of glyphs with one cluster shares a range that ends where the
    // neighbouring group begins: the next one left to right, the previous one right to left.
    for (unsigned i = 0; i < count;) {
        unsigned j = i;
        while (j < count && glyphs[j].start == glyphs[i].start) ++j;
        // Left to right, "office" with an ffi ligature has starts 0, 1, 4, 5 and ends 1, 4, 5, 6.
        // Right to left, three two-byte letters have starts 4, 2, 0 and ends 6, 4, 2.
        uint32_t end = text_end;
        if (!right_to_left && j < count) end = glyphs[j].start;
        if (right_to_left && i > 0) end = glyphs[i - 1].start;
        for (unsigned k = i; k < j; ++k) glyphs[k].end = end;
        i = j;
    }
    hb_buffer_clear_contents(buffer_);
    return glyphs;
}

float PdfFontEntry::measure(std::string_view text, bool right_to_left) {
    auto& cache = widths_[right_to_left ? 1 : 0];
    std::string key(text);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    hb_shape_plan_execute(fill(text, right_to_left), font_, buffer_, nullptr, 0);
    unsigned count = 0;
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
    int64_t sum = 0;
    // Whole font units are summed, so rounding happens only once, in the final division.
    for (unsigned i = 0; i < count; ++i) sum += pos[i].x_advance;
    hb_buffer_clear_contents(buffer_);
    float width = static_cast<float>(sum) / static_cast<float>(upem_);
    // Nothing is evicted; once the cache is full, a new width is still returned but not kept.
    if (cache.size() < kWidthCacheLimit) cache.emplace(std::move(key), width);
    return width;
}

float PdfFontEntry::advance(uint32_t glyph) const {
    // This is the unshaped advance, so kerning applied by shape is not included.
    return static_cast<float>(hb_font_get_glyph_h_advance(font_, glyph)) / static_cast<float>(upem_);
}

uint32_t PdfFontEntry::nominal_glyph(char32_t c) const {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the face's missing-glyph slot, so it can also mean no mapping.
    return hb_font_get_nominal_glyph(font_, c, &glyph) ? glyph : 0;
}

}  // namespace quenbar::export_::pdf
