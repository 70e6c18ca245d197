/*
 * Turns paragraphs into shaped, positioned glyph items on pages. break_lines joins the runs of a
 * paragraph, cuts the text at permitted breaks, picks fonts, measures, and fills a line until the
 * next segment does not fit. place_line then opens a page if needed, puts the text in visual
 * order, shapes it, aligns it and moves the layout's y down. Font choices, opened faces and break
 * iterators are cached in the PdfLayout and depend on its typeface and language, so begin_document
 * sets those before it adds the first paragraph.
 */
#include "transfer/export/pdf_layout.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "store/core_error.h"
#include "localization/localization.h"

namespace quenbar::export_::pdf {

// Both iterators are costly to build, so a layout makes them once and points them at new text each
// time. The type stands outside the unnamed namespace because PdfLayout holds a pointer to it.
struct LineBreakers {
    std::unique_ptr<icu::BreakIterator> lines;
    std::unique_ptr<icu::BreakIterator> clusters;
};

namespace {

// Packs the style into bits, so bold italic is 3. The number serves as a cache key and is unpacked
// again with & 1, & 2 and & 4.
int style_key(bool bold, bool italic, bool mono) {
    return (bold ? 1 : 0) | (italic ? 2 : 0) | (mono ? 4 : 0);
}

// Newlines and tabs do not count as printable, so a segment that ends in a newline goes the slower
// way, where the newline is dropped. Empty text passes.
bool printable_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The text must not be empty, because the first byte is read without a length check. Malformed
// UTF-8 gives U+FFFD.
char32_t first_char(std::string_view s) {
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

// Byte offsets of the boundaries of `text` that `it` finds, 0 and the end included.
std::vector<int32_t> boundaries(icu::BreakIterator& it, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // A UText over UTF-8 makes the iterator report byte offsets, which the callers use directly
    // for substr.
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::vector<int32_t> out{0};
    if (U_SUCCESS(status)) {
        it.setText(ut, status);
        for (int32_t b = it.next(); b != icu::BreakIterator::DONE && U_SUCCESS(status); b = it.next()) {
            out.push_back(b);
        }
        // Leave no pointer into `text` behind in the iterator.
        it.setText(icu::UnicodeString());
    }
    utext_close(ut);
    // If the iterator fails, the text comes back as one piece. Empty text gives the single entry
    // 0, so loops over pairs of boundaries do nothing.
    if (out.back() != static_cast<int32_t>(text.size())) out.push_back(static_cast<int32_t>(text.size()));
    return out;
}

LineBreakers& breakers(PdfLayout& layout) {
    if (!layout.breakers) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<LineBreakers>();
        // The root locale keeps the rules independent of the machine's settings.
        made->lines.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        made->clusters.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !made->lines || !made->clusters) {
            throw CoreError::io("Could not finish the PDF (no line breaking rules).");
        }
        // Stored after both iterators were made, so a failed attempt leaves nothing half built in
        // the layout.
        layout.breakers = std::move(made);
    }
    return *layout.breakers;
}

const FontDatabase& database() { return FontDatabase::instance(); }

enum class HanForms { simplified, traditional, japanese };

// Han characters and kana have regional forms; the manuscript language says whose.
HanForms han_forms(std::string_view language) {
    // Lower case and hyphens make "zh_TW" and "zh-tw" alike.
    std::string tag;
    for (char c : language) tag += c == '_' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    auto has_subtag = [&](std::string_view subtag) {
        for (size_t at = tag.find('-'); at != std::string::npos; at = tag.find('-', at + 1)) {
            const size_t end = tag.find('-', at + 1);
            // Compares whole subtags after the primary one: in "zh-hant-tw" the first step looks
            // at the four characters between the hyphens, "hant".
            if (std::string_view(tag).substr(at + 1, end == std::string::npos ? end : end - at - 1) == subtag) {
                return true;
            }
        }
        return false;
    };
    const std::string_view primary = std::string_view(tag).substr(0, tag.find('-'));
    if (primary == "ja") return HanForms::japanese;
    // An explicit Hans outranks the region: "zh-TW" is traditional, but "zh-Hans-TW" is
    // simplified. Other languages, and an empty tag, fall through to simplified.
    if (primary == "zh" && !has_subtag("hans") &&
        (has_subtag("hant") || has_subtag("tw") || has_subtag("hk") || has_subtag("mo"))) {
        return HanForms::traditional;
    }
    return HanForms::simplified;
}

// Families that draw a script, asked in order before every face is scanned.
std::vector<std::string_view> script_candidates(char32_t c, std::string_view language) {
    if (c >= 0x0590 && c <= 0x05FF) return {"Arial Hebrew", "Arial", "Times New Roman", "Noto Serif Hebrew"};
    if (c >= 0x0600 && c <= 0x08FF) return {"Geeza Pro", "Arial", "Times New Roman", "Segoe UI", "Noto Naskh Arabic"};
    if (c >= 0x0900 && c <= 0x097F) {
        return {"Kohinoor Devanagari", "Devanagari Sangam MN", "Nirmala UI", "Mangal", "Noto Sans Devanagari"};
    }
    if (c >= 0x0E00 && c <= 0x0E7F) return {"Thonburi", "Leelawadee UI", "Tahoma", "Noto Serif Thai"};
    // Hangul is settled here whatever the language, before the ranges whose families depend on it.
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0xAC00 && c <= 0xD7A3)) {
        return {"AppleMyungjo", "Batang", "Malgun Gothic", "Noto Serif CJK KR"};
    }
    // Fullwidth punctuation and letters have regional forms as well.
    if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF)) {
        switch (han_forms(language)) {
            case HanForms::japanese: return {"Hiragino Mincho ProN", "Yu Mincho", "Noto Serif CJK JP"};
            case HanForms::traditional: return {"Songti TC", "PingFang TC", "PMingLiU", "Noto Serif CJK TC"};
            case HanForms::simplified: break;
        }
        return {"Hiragino Mincho ProN", "Songti SC", "PingFang SC", "Yu Mincho", "SimSun", "Microsoft YaHei",
                "Noto Serif CJK SC"};
    }
    // An empty list sends font_for_char straight to its scan of the faces.
    return {};
}

// Picks the face that a style prints in and remembers it for the layout. The families are tried in
// order, and match refuses a substitute for a named family, so a missing one moves on to the next;
// the generic name at the end accepts whatever fontconfig offers.
FontId base_font(PdfLayout& layout, int key) {
    if (auto it = layout.base_fonts.find(key); it != layout.base_fonts.end()) return it->second;
    const bool bold = key & 1, italic = key & 2;
    // With Courier New chosen, unmarked text is monospaced as well.
    const bool mono = (key & 4) || layout.typeface == PreviewTypeface::courierNew;
    std::vector<std::string_view> families;
    if (mono) {
        families = {"Courier New", "Courier", "monospace"};
    } else if (layout.typeface == PreviewTypeface::georgia) {
        // The choice reads "Georgia / Sans": without Georgia it is a sans face, never
        // the serif that "Times New Roman" prints in.
        families = {"Georgia", "Liberation Sans", "Noto Sans", "DejaVu Sans", "sans-serif"};
    } else {
        families = {"Times New Roman", "Times", "Liberation Serif", "Noto Serif", "DejaVu Serif", "serif"};
    }
    const FontDatabase& db = database();
    std::optional<FontId> chosen;
    for (std::string_view family : families) {
        std::optional<FontId> found = db.match(family, bold, italic);
        if (found && db.has_outlines(*found)) {
            chosen = found;
            break;
        }
    }
    // When none of the families has outlines, the first face in database order that has them is
    // used.
    for (size_t i = 0; !chosen && i < db.faces().size(); ++i) {
        if (db.has_outlines(db.faces()[i])) chosen = db.faces()[i];
    }
    if (!chosen) throw CoreError::io(localization::text("No fonts are available for PDF export."));
    layout.base_fonts.emplace(key, *chosen);
    return *chosen;
}

// Gives the face that can set a whole printable ASCII segment in this style, or nothing if a
// character is missing from it. break_lines uses it to skip the search by character. A negative
// answer is cached too.
std::optional<FontId> ascii_font(PdfLayout& layout, int key) {
    if (auto it = layout.ascii_fonts.find(key); it != layout.ascii_fonts.end()) return it->second;
    // White space resolves to the base face, so asking for a space yields that face and also loads
    // it.
    FontId base = font_for_char(layout, key & 1, key & 2, key & 4, U' ');
    std::optional<FontId> answer = base;
    for (char32_t c = 0x21; c <= 0x7E && answer; ++c) {
        if (!database().draws(base, c)) answer.reset();
    }
    layout.ascii_fonts.emplace(key, answer);
    return answer;
}

// `end` is the byte offset just past the run in the joined text; a run starts where the one before
// it ends.
struct RunSpan {
    size_t end;
    int key;
};

size_t run_at(const std::vector<RunSpan>& runs, size_t offset) {
    // Finds the first run that ends after the offset, or the last run. With ends 5, 5 and 9,
    // offset 5 gives index 2, passing over the empty run. The list must not be empty.
    size_t i = 0;
    while (i + 1 < runs.size() && runs[i].end <= offset) ++i;
    return i;
}

}  // namespace

// These are defined here because they need the complete LineBreakers.
PdfLayout::PdfLayout() = default;
PdfLayout::~PdfLayout() = default;
PdfLayout::PdfLayout(PdfLayout&&) noexcept = default;
PdfLayout& PdfLayout::operator=(PdfLayout&&) noexcept = default;

void PdfLayout::new_page() {
    pages.emplace_back();
    y = kMargin;
}

// Entries are held by pointer, so a returned reference stays good while further faces are added.
// The file bytes are shared with the database.
PdfFontEntry& loaded_font(PdfLayout& layout, FontId id) {
    auto it = layout.loaded_fonts.find(id);
    if (it == layout.loaded_fonts.end()) {
        it = layout.loaded_fonts.emplace(id, std::make_unique<PdfFontEntry>(id, database().load_face_data(id))).first;
    }
    return *it->second;
}

// Resolves a character in steps of rising cost: the cache, the base face, families known for the
// script, then the whole database.
FontId font_for_char(PdfLayout& layout, bool bold, bool italic, bool mono, char32_t c) {
    const int key = style_key(bold, italic, mono);
    if (auto it = layout.character_fonts.find({key, c}); it != layout.character_fonts.end()) return it->second;
    const FontDatabase& db = database();
    FontId base = base_font(layout, key);
    std::optional<FontId> chosen;
    // White space stays in the base face even if that face lacks it, so spaces do not set off a
    // search or split a piece.
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) || db.draws(base, c)) chosen = base;
    for (std::string_view family : chosen ? std::vector<std::string_view>{} : script_candidates(c, layout.language)) {
        std::optional<FontId> found = db.match(family, bold, italic);
        if (found && db.draws(*found, c)) {
            chosen = found;
            break;
        }
    }
    for (size_t i = 0; !chosen && i < db.faces().size(); ++i) {
        if (db.draws(db.faces()[i], c)) chosen = db.faces()[i];
    }
    // If no face draws the character, the base face is used and shows its missing-glyph shape.
    FontId answer = chosen.value_or(base);
    // Loading comes before caching, so a face that cannot be read throws here and leaves no cache
    // entry behind.
    loaded_font(layout, answer);
    layout.character_fonts.emplace(std::make_pair(key, c), answer);
    return answer;
}

// The width is in ems; callers multiply it by the font size.
float measure_text(PdfLayout& layout, FontId font, std::string_view text) {
    return loaded_font(layout, font).measure(text, layout.right_to_left);
}

// Neighbouring text in one font is joined, so it is shaped as a whole and can kern or form
// ligatures across the joins.
void push_piece(std::vector<PdfPiece>& line, std::string_view text, FontId font) {
    if (!line.empty() && line.back().font == font) {
        line.back().text.append(text);
    } else {
        line.push_back({std::string(text), font});
    }
}

void shape_piece(PdfLayout& layout, float line_y, std::vector<PdfItem>& items, float& x,
                 const PdfParagraphStyle& style, FontId font, std::string_view text, bool right_to_left) {
    PdfFontEntry& entry = loaded_font(layout, font);
    PdfItem item;
    item.glyphs = entry.shape(text, right_to_left);
    item.text = std::string(text);
    item.font = font;
    item.x = x;
    // `line_y` is the top of the line and y grows downwards, so the baseline lies one font size
    // below it.
    item.y = line_y + style.size;
    item.size = style.size;
    item.right_to_left = right_to_left;
    float advance = 0;
    for (const PdfGlyph& g : item.glyphs) advance += g.x_advance;
    // Moves the caller's pen along, so the next piece starts where this one ends.
    x += advance * style.size;
    items.push_back(std::move(item));
}

// Puts one finished line on the page and empties `line` for reuse. An empty line adds no items but
// still takes its height, which is how blank paragraphs get their space.
void place_line(PdfLayout& layout, std::vector<PdfPiece>& line, const PdfParagraphStyle& style, bool first_line) {
    if (layout.y + style.line_height > kBottom) layout.new_page();
    std::vector<PdfItem> items;
    float x = 0;
    // Printable ASCII in a left-to-right document has a single direction, so the reordering below
    // can be skipped.
    const bool simple = !layout.right_to_left &&
                        std::all_of(line.begin(), line.end(), [](const PdfPiece& p) { return printable_ascii(p.text); });
    if (simple) {
        for (const PdfPiece& piece : line) shape_piece(layout, layout.y, items, x, style, piece.font, piece.text, false);
    } else if (!line.empty()) {
        std::string joined;
        std::vector<size_t> piece_starts;
        for (const PdfPiece& piece : line) {
            piece_starts.push_back(joined.size());
            joined += piece.text;
        }
        // UTF-16 for the bidirectional algorithm, with each unit's byte offset.
        std::u16string units;
        // Maps UTF-16 units back to bytes. "aé😀" takes 1, 2 and 4 bytes and four units, giving 0,
        // 1, 3, 3 and a final 7.
        std::vector<size_t> byte_of;
        for (int32_t i = 0; i < static_cast<int32_t>(joined.size());) {
            const auto at = static_cast<size_t>(i);
            UChar32 c = 0;
            U8_NEXT(reinterpret_cast<const uint8_t*>(joined.data()), i, static_cast<int32_t>(joined.size()), c);
            if (c < 0) c = 0xFFFD;
            if (U_IS_BMP(c)) {
                units.push_back(static_cast<char16_t>(c));
                byte_of.push_back(at);
            } else {
                units.push_back(U16_LEAD(c));
                units.push_back(U16_TRAIL(c));
                byte_of.push_back(at);
                byte_of.push_back(at);
            }
        }
        // The extra entry gives a run that reaches the end of the text a valid end offset.
        byte_of.push_back(joined.size());
        UErrorCode status = U_ZERO_ERROR;
        UBiDi* bidi = ubidi_open();
        // The algorithm keeps a pointer to `units`, so that string must stay unchanged until
        // ubidi_close.
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                      layout.right_to_left ? 1 : 0, nullptr, &status);
        const int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
        // Visual runs come from left to right, so shaping them in this order lets x simply grow.
        for (int32_t r = 0; r < runs && U_SUCCESS(status); ++r) {
            int32_t start = 0, length = 0;
            const bool rtl = ubidi_getVisualRun(bidi, r, &start, &length) == UBIDI_RTL;
            const size_t b0 = byte_of[static_cast<size_t>(start)], b1 = byte_of[static_cast<size_t>(start + length)];
            std::vector<PdfPiece> cut;
            for (size_t p = 0; p < line.size(); ++p) {
                const size_t p0 = piece_starts[p], p1 = p0 + line[p].text.size();
                // Intersects the run with the pieces. Pieces at bytes 0-4 and 4-10 and a run at
                // 2-6 give two bytes from each, both keeping their own font.
                const size_t s = std::max(p0, b0), e = std::min(p1, b1);
                if (s < e) cut.push_back({line[p].text.substr(s - p0, e - s), line[p].font});
            }
            // In a right-to-left run the piece that is read first stands furthest right, so the
            // pieces are laid down in reverse. The shaper orders the glyphs within a piece.
            if (rtl && cut.size() > 1) std::reverse(cut.begin(), cut.end());
            for (const PdfPiece& piece : cut) shape_piece(layout, layout.y, items, x, style, piece.font, piece.text, rtl);
        }
        ubidi_close(bidi);
    }
    // Items were placed from x = 0, because the shaped width has to be known before the line can
    // be centred or set against the right margin.
    const float width = x;
    float start = 0;
    if (style.centred) {
        start = (kPageWidth - width) * 0.5f;
    } else {
        const float inset = style.indent + (first_line ? style.first_line_indent : 0);
        start = layout.right_to_left ? (kPageWidth - kMargin) - inset - width : inset + kMargin;
    }
    for (PdfItem& item : items) {
        item.x += start;
        layout.pages.back().push_back(std::move(item));
    }
    line.clear();
    layout.y += style.line_height;
}

// Fills lines greedily from the text of the runs. Style and font can change inside a segment, so a
// segment is first split into single-font pieces and then goes onto the line as a unit where it
// fits.
void break_lines(PdfLayout& layout, const std::vector<TextRun>& runs, const PdfParagraphStyle& style) {
    std::string text;
    std::vector<RunSpan> spans;
    for (const TextRun& run : runs) {
        bool bold = style.bold, italic = style.italic, mono = style.mono;
        for (const Mark& mark : run.marks) {
            // Marks add to the paragraph's style and cannot take from it: bold stays on in a bold
            // paragraph.
            bold = bold || std::holds_alternative<Mark::bold>(mark.value);
            italic = italic || std::holds_alternative<Mark::italic>(mark.value);
            mono = mono || std::holds_alternative<Mark::code>(mark.value);
        }
        text += run.text;
        spans.push_back({text.size(), style_key(bold, italic, mono)});
    }
    // Gives run_at something to find when there are no runs; the text is then empty and yields one
    // blank line.
    if (spans.empty()) spans.push_back({0, style_key(style.bold, style.italic, style.mono)});

    LineBreakers& its = breakers(layout);
    const std::vector<int32_t> segments = boundaries(*its.lines, text);
    std::vector<int32_t> clusters;  // made only when a segment needs them
    auto cluster_bounds = [&]() -> const std::vector<int32_t>& {
        // Boundaries hold at least the 0, so an empty vector can only mean they were not made yet.
        if (clusters.empty()) clusters = boundaries(*its.clusters, text);
        return clusters;
    };

    std::vector<PdfPiece> line;
    float line_width = 0;
    bool first = true;
    // Depends on `first`, so the room grows by a positive first-line indent as soon as the first
    // line has been placed.
    auto available = [&] { return kMeasure - style.indent - (first ? style.first_line_indent : 0); };
    auto place = [&] {
        place_line(layout, line, style, first);
        line_width = 0;
        first = false;
    };

    for (size_t s = 1; s < segments.size(); ++s) {
        const auto seg_start = static_cast<size_t>(segments[s - 1]), seg_end = static_cast<size_t>(segments[s]);
        if (seg_start == seg_end) continue;
        const std::string_view segment = std::string_view(text).substr(seg_start, seg_end - seg_start);
        std::vector<PdfPiece> pieces;
        const size_t run = run_at(spans, seg_start);
        std::optional<FontId> fast;
        // The short way needs the segment to lie within one run, since it takes one style for the
        // whole of it.
        if (seg_end <= spans[run].end && printable_ascii(segment)) fast = ascii_font(layout, spans[run].key);
        if (fast) {
            pieces.push_back({std::string(segment), *fast});
        } else {
            const std::vector<int32_t>& bounds = cluster_bounds();
            // Cluster boundaries cover the whole text, so the search jumps to the first one at or
            // after the segment's start.
            auto c = std::lower_bound(bounds.begin(), bounds.end(), static_cast<int32_t>(seg_start));
            for (; c + 1 < bounds.end() && static_cast<size_t>(*c) < seg_end; ++c) {
                const auto c0 = static_cast<size_t>(*c), c1 = std::min(static_cast<size_t>(*(c + 1)), seg_end);
                const std::string_view cluster = std::string_view(text).substr(c0, c1 - c0);
                // A newline draws nothing. A carriage return and newline form one cluster, so both
                // are dropped together.
                if (cluster.find('\n') != std::string_view::npos) continue;
                const int key = spans[run_at(spans, c0)].key;
                // The font follows the cluster's first character, which keeps combining marks in
                // the same face as their letter.
                push_piece(pieces, cluster, font_for_char(layout, key & 1, key & 2, key & 4, first_char(cluster)));
            }
        }
        float width = 0;
        for (const PdfPiece& piece : pieces) width += style.size * measure_text(layout, piece.font, piece.text);

        // The test for a started line keeps a wide first segment from leaving a blank line ahead
        // of it. After place() the available width is worked out anew for the check below.
        if (line_width > 0 && line_width + width > available()) place();
        if (width > available()) {
            // A word wider than the measure breaks between its grapheme clusters.
            for (const PdfPiece& piece : pieces) {
                const std::vector<int32_t> inner = boundaries(*its.clusters, piece.text);
                for (size_t k = 1; k < inner.size(); ++k) {
                    const std::string_view cluster = std::string_view(piece.text).substr(
                        static_cast<size_t>(inner[k - 1]), static_cast<size_t>(inner[k] - inner[k - 1]));
                    const float w = style.size * measure_text(layout, piece.font, cluster);
                    // A cluster wider than the measure still goes onto an empty line by itself, so
                    // the loop moves forward.
                    if (line_width > 0 && line_width + w > available()) place();
                    push_piece(line, cluster, piece.font);
                    line_width += w;
                }
            }
        } else {
            for (const PdfPiece& piece : pieces) push_piece(line, piece.text, piece.font);
            line_width += width;
        }
        // A newline ends the line even when nothing is on it: "a\n\nb" gives a line, a blank line
        // and another line.
        if (segment.back() == '\n') place();
    }
    // Places what is left over. Text that ends in a newline has placed its last line already and
    // gets no extra one, while empty text gets one blank line.
    if (!line.empty() || text.empty()) place_line(layout, line, style, first);
}

void add_text_paragraph(PdfLayout& layout, std::string_view text, const PdfParagraphStyle& style) {
    break_lines(layout, {TextRun{std::string(text), {}}}, style);
}

// Starts a document with its title and optional byline, and returns the layout with the body style
// for what follows.
BegunDocument begin_document(std::string_view title, std::string_view author, bool right_to_left,
                             const std::optional<PreviewStyle>& style, std::string_view language) {
    BegunDocument doc;
    float size = 12, line_height = 24;
    if (style) {
        size = style->size == PreviewSize::fourteen ? 14 : 12;
        // Line height follows the font size: 14 at one and a half spacing gives 21, and 12 at
        // double spacing gives 24, the same as with no style.
        line_height = size * (style->spacing == PreviewSpacing::oneAndHalf ? 1.5f : 2.0f);
        doc.layout.typeface = style->typeface;
    }
    // A page has to exist before the first paragraph, because place_line adds to the last page.
    doc.layout.pages.emplace_back();
    doc.layout.right_to_left = right_to_left;
    doc.layout.language = std::string(language);
    doc.layout.y = style ? 216 : 222;

    PdfParagraphStyle heading;
    heading.size = style ? 18 : 24;
    heading.line_height = 36;
    heading.bold = style.has_value();
    heading.centred = true;
    add_text_paragraph(doc.layout, title, heading);

    doc.body.size = size;
    doc.body.line_height = line_height;
    doc.body.centred = true;
    if (!author.empty()) {
        // Italic is set on a copy, so the body style handed back stays upright.
        PdfParagraphStyle byline = doc.body;
        byline.italic = true;
        add_text_paragraph(doc.layout, "by " + std::string(author), byline);
    }
    return doc;
}

}  // namespace quenbar::export_::pdf
