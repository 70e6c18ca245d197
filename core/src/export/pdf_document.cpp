/*
 * Turns a finished page layout into one PDF. A first pass over the pages gathers the glyphs each
 * font uses, the fonts are then embedded with just those, and a second pass writes the page
 * contents with the codes the embedding gave out. That order is fixed, since page_content looks up
 * each glyph's code. Objects refer to each other by numbers reserved beforehand.
 */
#include "export/pdf_document.h"

#include <cmath>
#include <map>

#include "core_error.h"
#include "export/pdf_embed.h"
#include "export/pdf_objects.h"
#include "localization.h"

namespace quenbar::export_::pdf {

namespace {

// What one font gathers on its way through the export: its glyphs from the first pass, then its
// object and resource numbers, then the code of each glyph from embed_font.
struct FontUse {
    uint32_t object = 0;
    int resource = 0;
    UsedGlyphs glyphs;
    std::map<uint32_t, uint16_t> codes;
};

// The page's glyph runs as text operators; y turns from top-down to PDF's bottom-up.
std::string page_content(PdfLayout& layout, const std::vector<PdfItem>& items, std::map<FontId, FontUse>& fonts) {
    std::string out = "BT\n";
    // Font and size are written only when they change. Both start unset on each page, as PDF does
    // not carry text state from one page to the next.
    const FontUse* current = nullptr;
    float current_size = -1;
    for (const PdfItem& item : items) {
        if (item.glyphs.empty()) continue;
        FontUse& use = fonts.at(item.font);
        const PdfFontEntry& entry = loaded_font(layout, item.font);
        if (&use != current || item.size != current_size) {
            out += "/F" + std::to_string(use.resource) + " " + number(item.size) + " Tf\n";
            current = &use;
            current_size = item.size;
        }
        const double base_x = item.x, base_y = kPageHeight - item.y, size = item.size;
        // `pen` is where the PDF viewer stands after the last glyph, `along` where the layout has
        // got to, and `rise` the vertical offset of the open array. Differences between them call
        // for a correction.
        double pen = 0, along = 0, rise = 0;
        bool open = false;
        // Closes the open glyph array, if there is one, and begins another at an absolute
        // position, so pen and rise match the viewer's state again.
        auto start_at = [&](double x, double y) {
            if (open) out += "] TJ\n";
            out += "1 0 0 1 " + number(base_x + x) + " " + number(base_y + y) + " Tm [";
            open = true;
            pen = x;
            rise = y;
        };
        start_at(0, 0);
        for (const PdfGlyph& g : item.glyphs) {
            const double gx = along + g.x_offset * size, gy = g.y_offset * size;
            // A TJ array can shift glyphs only along the line, so a change of height needs a new
            // text matrix, while a horizontal gap is a number inside the array.
            if (std::abs(gy - rise) > 0.0005) {
                start_at(gx, gy);
            } else if (std::abs(gx - pen) > 0.0005) {
                // TJ numbers are thousandths of the font size and are subtracted from the
                // position: a gap of 0.5 at size 10 is written as -50.
                out += number(-(gx - pen) * 1000.0 / size) + " ";
            }
            const uint16_t code = use.codes.at(g.glyph);
            static const char hex[] = "0123456789ABCDEF";
            out += '<';
            // The code is written as four hex digits, high byte first: 0x01AF becomes 01AF.
            out += {hex[code >> 12], hex[(code >> 8) & 15], hex[(code >> 4) & 15], hex[code & 15]};
            out += "> ";
            // The viewer moves by the font's own advance, the layout by the shaped one. With 0.5
            // and 0.48 at size 10, pen stands at 5 and along at 4.8, and the next glyph is pulled
            // back by writing 20.
            pen = gx + std::lround(entry.advance(g.glyph) * 1000.0f) / 1000.0 * size;
            along += g.x_advance * size;
        }
        out += "] TJ\n";
    }
    out += "ET\n";
    return out;
}

}  // namespace

uint32_t finish_to_bytes(PdfLayout& layout, std::string& out, std::string_view title, std::string_view author,
                         std::string_view language, const JobProgress& progress) {
    std::map<FontId, FontUse> fonts;
    for (const std::vector<PdfItem>& page : layout.pages) {
        // Cancelling is looked at once per page in this pass, before anything has been added to
        // `out`.
        if (progress.cancelled.load()) throw CoreError::refused(localization::text("Export cancelled."));
        for (const PdfItem& item : page) {
            UsedGlyphs& used = fonts[item.font].glyphs;
            for (size_t i = 0; i < item.glyphs.size(); ++i) {
                const PdfGlyph& g = item.glyphs[i];
                used.glyphs.insert(g.glyph);
                // A cluster's text goes with the first of its glyphs.
                const bool leads = i == 0 || item.glyphs[i - 1].start != g.start;
                // The first text met for a glyph is kept. A ligature's glyph gets all the
                // characters of its cluster, for instance "fi".
                if (leads && g.end > g.start && !used.texts.count(g.glyph)) {
                    used.texts.emplace(g.glyph, item.text.substr(g.start, g.end - g.start));
                }
            }
        }
    }

    PdfObjects objects;
    // The numbers are reserved before the contents exist, because each page names the page tree as
    // its parent and the tree lists the pages.
    const uint32_t catalog = objects.reserve(), pages = objects.reserve(), info = objects.reserve();
    std::string resources = "<< /Font << ";
    int next = 0;
    // Resource numbers follow the order of the map's keys. One resource dictionary with all the
    // fonts is then shared by all pages.
    for (auto& [id, use] : fonts) {
        use.object = objects.reserve();
        use.resource = next++;
        resources += "/F" + std::to_string(use.resource) + " " + std::to_string(use.object) + " 0 R ";
    }
    resources += ">> >>";
    for (auto& [id, use] : fonts) use.codes = embed_font(objects, use.object, loaded_font(layout, id), use.glyphs);

    std::string kids;
    for (const std::vector<PdfItem>& page : layout.pages) {
        const uint32_t page_object = objects.reserve(), content = objects.reserve();
        objects.stream(content, page_content(layout, page, fonts));
        objects.object(page_object, "<< /Type /Page /Parent " + std::to_string(pages) +
                                        " 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents " +
                                        std::to_string(content) + " 0 R >>");
        kids += std::to_string(page_object) + " 0 R ";
    }
    objects.object(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(layout.pages.size()) + " >>");
    objects.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R /Lang " +
                                text_string(language) + " >>");
    std::string meta = "<< /Producer (Quenbar)";
    // Empty title and author entries are left out of the document information.
    if (!title.empty()) meta += " /Title " + text_string(title);
    if (!author.empty()) meta += " /Author " + text_string(author);
    meta += " >>";
    objects.object(info, meta);
    out += objects.finish(catalog, info);
    return static_cast<uint32_t>(layout.pages.size());
}

// The whole PDF is built in memory and passed on in a single call, so if the export is cancelled
// or fails while building, `write` is not called.
uint32_t finish_to_writer(PdfLayout& layout, const std::function<void(std::string_view)>& write,
                          std::string_view title, std::string_view author, std::string_view language,
                          const JobProgress& progress) {
    std::string bytes;
    const uint32_t count = finish_to_bytes(layout, bytes, title, author, language, progress);
    write(bytes);
    return count;
}

}  // namespace quenbar::export_::pdf
