// Font choice and shaping of the PDF engine on the installed faces: Liberation
// stands in for the office faces, Noto draws the other scripts, and the colour
// emoji face (bitmaps only) is never chosen.

#include <gtest/gtest.h>

#include <string>

#include <unicode/utf8.h>

#include "transfer/export/pdf_layout.h"

namespace quenbar::export_::pdf {
namespace {

// The tests look for a part of the path, so the folder a font is installed in doesn't matter.
std::string file_of(FontId id) { return std::string(FontDatabase::instance().path(id)); }

// A layout with one empty page and the given typeface. Without a typeface the engine falls back to
// its default serif, as the cases below show.
PdfLayout layout_with(std::optional<PreviewTypeface> typeface) {
    PdfLayout layout;
    layout.pages.emplace_back();
    layout.typeface = typeface;
    return layout;
}

TEST(PdfFonts, BaseFaceFollowsTheTypefaceAndItsMetricAlias) {
    struct Case {
        std::optional<PreviewTypeface> typeface;
        bool bold, italic, mono;
        const char* file;
    };
    // The mono flag wins over the typeface: Georgia with mono gives Liberation Mono. Courier New
    // is mono by itself and needs no flag. With no typeface, regular and bold text comes from the
    // serif family.
    const Case cases[] = {
        {PreviewTypeface::timesNewRoman, false, false, false, "LiberationSerif-Regular"},
        {PreviewTypeface::timesNewRoman, true, true, false, "LiberationSerif-BoldItalic"},
        // No Georgia is installed and nothing stands in for it: a sans face answers.
        {PreviewTypeface::georgia, false, false, false, "LiberationSans-Regular"},
        {PreviewTypeface::georgia, true, true, false, "LiberationSans-BoldItalic"},
        {PreviewTypeface::georgia, false, false, true, "LiberationMono-Regular"},
        {PreviewTypeface::courierNew, false, false, false, "LiberationMono-Regular"},
        {std::nullopt, false, false, true, "LiberationMono-Regular"},
        {std::nullopt, true, false, false, "LiberationSerif-Bold"},
    };
    for (const Case& c : cases) {
        // Each case gets a new layout, so a face picked for one typeface can't be carried into the
        // next case.
        PdfLayout layout = layout_with(c.typeface);
        const FontId id = font_for_char(layout, c.bold, c.italic, c.mono, U'a');
        EXPECT_NE(file_of(id).find(c.file), std::string::npos) << file_of(id);
    }
}

TEST(PdfFonts, EveryScriptTakesAFaceThatDrawsIt) {
    // Latin, Hebrew, Arabic, Thai, Devanagari, Chinese and an emoji.
    const std::string text = "a\xD7\xA9\xD8\xB3\xE0\xB8\x81\xE0\xA4\x95\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const FontDatabase& db = FontDatabase::instance();
    PdfLayout layout = layout_with(PreviewTypeface::timesNewRoman);
    // The loop has no step of its own because U8_NEXT moves i past the character it reads, which
    // takes one to four bytes here.
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
        const FontId id = font_for_char(layout, false, false, false, static_cast<char32_t>(c));
        // A face must have a drawable shape for the character and outlines to embed. The name
        // check catches the colour emoji face separately.
        EXPECT_TRUE(db.draws(id, static_cast<char32_t>(c))) << std::hex << c << " " << file_of(id);
        EXPECT_EQ(file_of(id).find("Color"), std::string::npos) << std::hex << c;
        EXPECT_TRUE(db.has_outlines(id));
    }
}

TEST(PdfFonts, ScriptRowsAreAskedBeforeTheScanOfEveryFace) {
    struct Case {
        char32_t c;
        const char* file;
    };
    // Thonburi, Leelawadee UI and Tahoma are not installed; Noto Serif Thai is.
    const Case cases[] = {{U'\u0E01', "NotoSerifThai-Regular"},
                          {U'\u0915', "NotoSansDevanagari-Regular"},
                          {U'\u4E2D', "NotoSerifCJK-Regular"}};
    for (const Case& c : cases) {
        // No typeface is set, so the face comes from the engine's own order of preference for the
        // script and not from a user's choice.
        PdfLayout layout = layout_with(std::nullopt);
        const FontId id = font_for_char(layout, false, false, false, c.c);
        EXPECT_NE(file_of(id).find(c.file), std::string::npos) << file_of(id);
    }
}

TEST(PdfFonts, TheColourEmojiFaceHasNoOutlines) {
    const FontDatabase& db = FontDatabase::instance();
    bool found = false;
    for (FontId id : db.faces()) {
        if (file_of(id).find("NotoColorEmoji") == std::string::npos) continue;
        found = true;
        EXPECT_FALSE(db.has_outlines(id));
        // The emoji is this face's own content, yet draws says no, because bitmaps give the PDF
        // engine nothing to draw with. That keeps the face from being chosen when a fallback is
        // looked for.
        EXPECT_FALSE(db.draws(id, U'\U0001F600'));
    }
    // Without the face installed the loop would skip every entry, and the test would pass without
    // checking anything.
    EXPECT_TRUE(found) << "the colour emoji face should be installed for this test";
}

TEST(PdfFonts, WhitespaceAndUnmappedCharactersKeepTheBaseFace) {
    PdfLayout layout = layout_with(std::nullopt);
    // The face for a plain letter serves as the yardstick. Neither character below may cause a
    // change of font: a space has nothing to draw, and for an unmapped character no other face
    // would do better.
    const FontId base = font_for_char(layout, false, false, false, U'a');
    EXPECT_EQ(font_for_char(layout, false, false, false, U'\u3000'), base);  // ideographic space
    EXPECT_EQ(font_for_char(layout, false, false, false, U'\u0378'), base);  // unassigned, no face maps it
}

// Loads the default face for Latin text into the layout. The result is a reference obtained
// through the layout, so keep the layout alive while using it.
PdfFontEntry& serif(PdfLayout& layout) {
    return loaded_font(layout, font_for_char(layout, false, false, false, U'a'));
}

TEST(PdfShaping, ArabicRangesRunBackwardsFromTheEnd) {
    PdfLayout layout = layout_with(std::nullopt);
    const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // salaam
    // The face is chosen by an Arabic letter, since the one picked for Latin text need not cover
    // the script.
    PdfFontEntry& face = loaded_font(layout, font_for_char(layout, false, false, false, U'\u0633'));
    const std::vector<PdfGlyph> glyphs = face.shape(word, true);
    ASSERT_GE(glyphs.size(), 2u);
    // Glyphs come in visual order, left to right, so the first one stands for the end of the word.
    // Ranges are byte offsets: four letters of two bytes each make 8.
    EXPECT_EQ(glyphs.front().end, word.size());
    EXPECT_EQ(glyphs.back().start, 0u);
    for (size_t i = 1; i < glyphs.size(); ++i) {
        // Starts may repeat, because several glyphs can stand for the same letters. When the start
        // does change, the new range must end exactly where the previous one began, so no byte is
        // skipped or covered twice.
        EXPECT_LE(glyphs[i].start, glyphs[i - 1].start);
        if (glyphs[i].start != glyphs[i - 1].start) {
            EXPECT_EQ(glyphs[i].end, glyphs[i - 1].start);
        }
    }
}

TEST(PdfShaping, LigatureCoversBothLetters) {
    PdfLayout layout = layout_with(std::nullopt);
    // Asks for this family by name instead of taking the default face, because the test needs a
    // font that joins the two letters.
    const std::optional<FontId> dejavu = FontDatabase::instance().match("DejaVu Serif", false, false);
    ASSERT_TRUE(dejavu);
    const std::vector<PdfGlyph> glyphs = loaded_font(layout, *dejavu).shape("fi", false);
    ASSERT_EQ(glyphs.size(), 1u) << "DejaVu Serif should join f and i";
    // The one glyph covers bytes 0 to 2. If it claimed only the first letter, the "i" would be
    // missing from the text mapped back from the glyphs.
    EXPECT_EQ(glyphs[0].start, 0u);
    EXPECT_EQ(glyphs[0].end, 2u);
}

TEST(PdfShaping, WidthsAreCachedUpToTheLimitAndStillRightBeyondIt) {
    PdfLayout layout = layout_with(std::nullopt);
    PdfFontEntry& face = serif(layout);
    // Each word is different, so every call adds an entry until the cache is exactly full.
    for (size_t i = 0; i < kWidthCacheLimit; ++i) face.measure("w" + std::to_string(i), false);
    EXPECT_EQ(face.cached_widths(false), kWidthCacheLimit);
    // A word measured after the cache is full must not be stored, which the unchanged count shows,
    // but its width still has to be right.
    const float beyond = face.measure("Beyond the cache", false);
    EXPECT_EQ(face.cached_widths(false), kWidthCacheLimit);
    float shaped = 0;
    // Adds up the advances of a fresh shaping run as an independent value for the width.
    for (const PdfGlyph& g : face.shape("Beyond the cache", false)) shaped += g.x_advance;
    EXPECT_FLOAT_EQ(beyond, shaped);
    EXPECT_GT(beyond, 0);
}

TEST(PdfShaping, OnePlanPerScriptAndDirection) {
    PdfLayout layout = layout_with(std::nullopt);
    PdfFontEntry& face = serif(layout);
    face.shape("first", false);
    face.shape("second", false);
    // Two different words in the same script and direction share one plan. The same word shaped
    // from right to left needs a second.
    EXPECT_EQ(face.plans(), 1u);
    face.shape("second", true);
    EXPECT_EQ(face.plans(), 2u);
}

}  // namespace
}  // namespace quenbar::export_::pdf
