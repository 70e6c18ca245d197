/*
 * Cuts a face down to the glyphs a document drew and writes it as a composite PDF font. HarfBuzz
 * makes the subset first; its glyph renumbering then gives the content codes, and the widths and
 * recoverable text are keyed by those codes. Metrics come from the source face's own tables,
 * scaled to thousandths of an em. The checks that can fail run before object numbers are reserved,
 * so a refused font leaves the object list as it was. The returned map turns source glyph ids into
 * the codes that page content must use.
 */
#include "transfer/export/pdf_embed.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cmath>
#include <memory>
#include <vector>

#include "store/core_error.h"

namespace quenbar::export_::pdf {

namespace {

[[noreturn]] void fail(const std::string& reason) {
    throw CoreError::io("Could not finish the PDF (" + reason + ").");
}

// Holds one reference to a font table and reads big-endian values from it. A table the face lacks
// comes back as an empty blob, so reads past the end, or from an absent table, give 0. The
// destructor gives back that one reference, so an instance must not be copied.
struct Table {
    hb_blob_t* blob;
    const uint8_t* data;
    unsigned size;
    Table(hb_face_t* face, hb_tag_t tag) : blob(hb_face_reference_table(face, tag)) {
        data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(blob, &size));
    }
    ~Table() { hb_blob_destroy(blob); }
    // Bytes FF 38 read as 0xFF38, which is -200 once taken as signed.
    int16_t s16(unsigned at) const {
        return at + 2 <= size ? static_cast<int16_t>((data[at] << 8) | data[at + 1]) : int16_t{0};
    }
    // The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    int32_t s32(unsigned at) const {
        return at + 4 <= size ? static_cast<int32_t>((uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                                                     (uint32_t(data[at + 2]) << 8) | data[at + 3])
                              : 0;
    }
};

// Keeps ASCII letters, digits and hyphens, so the result needs no escaping and "Arial_Bold MT"
// becomes "ArialBoldMT". A face with no usable name takes "Font" and its object number.
std::string postscript_name(hb_face_t* face, uint32_t number) {
    char buffer[128] = {};
    unsigned length = sizeof buffer;
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, buffer);
    std::string out;
    for (char c : std::string_view(buffer)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') out += c;
    }
    return out.empty() ? "Font" + std::to_string(number) : out;
}

// Six capitals drawn from the glyph set, so a subset's name changes with its glyphs only.
std::string subset_tag(const std::string& name, const std::set<uint32_t>& glyphs) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    // The name is mixed in before the glyphs, and the set yields ids in ascending order, so the
    // order in which text drew the glyphs does not change the tag.
    for (char c : name) mix(static_cast<unsigned char>(c));
    for (uint32_t g : glyphs) mix(g);
    std::string tag;
    // Takes base-26 digits from the low end: a hash of 28 would give C, then B, then four times A.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

std::string hex4(uint32_t v) {
    static const char hex[] = "0123456789ABCDEF";
    return {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
}

// Builds the CMap that lets a reader turn content codes back into text. A glyph without an entry
// in `texts` is drawn but has no text to copy.
std::string to_unicode(const std::map<uint16_t, std::string>& texts) {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint16_t, std::string>> entries(texts.begin(), texts.end());
    // A bfchar block may hold at most 100 entries, so 250 mappings are written as blocks of 100,
    // 100 and 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            // Relies on text_string giving hexadecimal UTF-16 between angle brackets: "<FEFF0041>"
            // loses five characters in front and one behind, leaving "0041".
            std::string units = text_string(entries[k].second).substr(5);  // without "<FEFF"
            units.pop_back();
            cmap += "<" + hex4(entries[k].first) + "> <" + units + ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

}  // namespace

std::map<uint32_t, uint16_t> embed_font(PdfObjects& objects, uint32_t font_object, const PdfFontEntry& entry,
                                        const UsedGlyphs& used) {
    hb_face_t* source = entry.face();
    // Outlines are CFF when that table has content, otherwise they are taken as TrueType. The
    // answer later picks the descendant's subtype, the font file key and the stream's entries.
    const bool cff = Table(source, HB_TAG('C', 'F', 'F', ' ')).size > 0;

    std::unique_ptr<hb_subset_input_t, decltype(&hb_subset_input_destroy)> input(hb_subset_input_create_or_fail(),
                                                                                 &hb_subset_input_destroy);
    if (!input) fail("out of memory");
    hb_set_t* glyphs = hb_subset_input_glyph_set(input.get());
    // Glyph 0 is the missing-glyph shape and is requested even when the text did not draw it.
    hb_set_add(glyphs, 0);
    for (uint32_t g : used.glyphs) hb_set_add(glyphs, g);
    // Glyphs are drawn by id: the layout tables are no use inside the PDF.
    hb_set_t* drop = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                         HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('M', 'A', 'T', 'H')}) {
        hb_set_add(drop, tag);
    }
    // Viewers rasterise outlines their own way; the hinting programs only add bytes.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    // The plan is kept apart from its execution because it owns the old-to-new glyph map, which is
    // read further down.
    std::unique_ptr<hb_subset_plan_t, decltype(&hb_subset_plan_destroy)> plan(
        hb_subset_plan_create_or_fail(source, input.get()), &hb_subset_plan_destroy);
    if (!plan) fail("a font could not be subset");
    hb_face_t* subset = hb_subset_plan_execute_or_fail(plan.get());
    if (!subset) fail("a font could not be subset");
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned size = 0;
    const char* bytes = hb_blob_get_data(blob, &size);
    // The bytes belong to the blob, so they are copied before it is released.
    std::string program(bytes ? bytes : "", size);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    if (program.empty()) fail("a subset font was empty");

    // Content codes are the subset's glyph ids, for CFF outlines as well: readers take
    // the CID of an OpenType program as its glyph index.
    const hb_map_t* old_to_new = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    std::map<uint32_t, uint16_t> codes;
    std::map<uint16_t, int> widths;
    std::map<uint16_t, std::string> texts;
    // Subsetting renumbers glyphs: if 0, 5 and 70 survive as 0, 1 and 2, then codes[70] is 2, and
    // the width and text of glyph 70 are filed under 2.
    for (uint32_t g : used.glyphs) {
        uint32_t code = hb_map_get(old_to_new, g);
        if (code == HB_MAP_VALUE_INVALID) fail("a glyph was lost in subsetting");
        // Identity-H codes are two bytes long, so a larger id could not be written in the page
        // content.
        if (code > 0xFFFF) fail("a glyph id is out of range");
        const auto c = static_cast<uint16_t>(code);
        codes[g] = c;
        // Advances are in ems and PDF widths in thousandths of an em: 0.556 becomes 556.
        widths[c] = static_cast<int>(std::lround(entry.advance(g) * 1000.0f));
        if (auto t = used.texts.find(g); t != used.texts.end() && !t->second.empty()) texts[c] = t->second;
    }

    const unsigned upem = entry.units_per_em();
    // Converts font units to thousandths of an em: 1466 units at 2048 per em give 716.
    auto em = [&](int v) { return std::to_string(static_cast<long>(std::lround(v * 1000.0 / upem))); };
    const Table head(source, HB_TAG('h', 'e', 'a', 'd')), hhea(source, HB_TAG('h', 'h', 'e', 'a'));
    const Table os2(source, HB_TAG('O', 'S', '/', '2')), post(source, HB_TAG('p', 'o', 's', 't'));
    // The angle is 16.16 fixed point: 0xFFF40000 is -786432, which divided by 65536 gives -12
    // degrees.
    const double italic_angle = post.s32(4) / 65536.0;
    // The capital height exists from version 2 of the OS/2 table and ends at byte 90; an older or
    // shorter table falls back to the ascender from hhea.
    const int cap = os2.s16(0) >= 2 && os2.size >= 90 ? os2.s16(88) : hhea.s16(4);

    const std::string base = subset_tag(postscript_name(source, font_object), used.glyphs) + "+" +
                             postscript_name(source, font_object);
    // Numbers are taken up front because the dictionaries below refer to objects that are written
    // after them.
    const uint32_t cid_font = objects.reserve(), descriptor = objects.reserve(), file = objects.reserve(),
                   unicode = objects.reserve();

    // Groups consecutive codes under their first one: widths {1:500, 2:600, 5:250} become "[1 [500
    // 600] 5 [250] ]".
    std::string w = "[";
    for (auto it = widths.begin(); it != widths.end();) {
        w += std::to_string(it->first) + " [";
        uint16_t next = it->first;
        bool first = true;
        for (; it != widths.end() && it->first == next; ++it, ++next) {
            if (!first) w += ' ';
            w += std::to_string(it->second);
            first = false;
        }
        w += "] ";
    }
    w += "]";

    objects.object(font_object, "<< /Type /Font /Subtype /Type0 /BaseFont " + name(base) +
                                    " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_font) +
                                    " 0 R] /ToUnicode " + std::to_string(unicode) + " 0 R >>");
    // Each used glyph is listed in /W, so /DW covers just the rest. The identity glyph map is an
    // entry for TrueType descendants and is left out for CFF.
    objects.object(cid_font, std::string("<< /Type /Font /Subtype ") + (cff ? "/CIDFontType0" : "/CIDFontType2") +
                                 " /BaseFont " + name(base) +
                                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                 " /FontDescriptor " + std::to_string(descriptor) + " 0 R /DW 1000 /W " + w +
                                 (cff ? "" : " /CIDToGIDMap /Identity") + " >>");
    // Flag 4 marks the font symbolic and 64 marks it italic, so a slanted face gets 68.
    objects.object(descriptor, "<< /Type /FontDescriptor /FontName " + name(base) + " /Flags " +
                                   (italic_angle != 0 ? "68" : "4") + " /FontBBox [" + em(head.s16(36)) + " " +
                                   em(head.s16(38)) + " " + em(head.s16(40)) + " " + em(head.s16(42)) +
                                   "] /ItalicAngle " + number(italic_angle) + " /Ascent " + em(hhea.s16(4)) +
                                   " /Descent " + em(hhea.s16(6)) + " /CapHeight " + em(cap) + " /StemV 80 " +
                                   (cff ? "/FontFile3 " : "/FontFile2 ") + std::to_string(file) + " 0 R >>");
    // /Length1 is the size of the font program before the stream is compressed, so it is taken
    // from `program` itself.
    objects.stream(file, program,
                   cff ? std::string("/Subtype /OpenType") : "/Length1 " + std::to_string(program.size()));
    objects.stream(unicode, to_unicode(texts));
    return codes;
}

}  // namespace quenbar::export_::pdf
