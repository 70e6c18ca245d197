/*
 * Turns laid-out pages into the bytes of a PDF. A first pass over all pages gathers the glyphs
 * used in each font and the text each glyph stands for. The fonts are then embedded, which gives
 * every glyph its code, and a second pass writes the pages with those codes. The order is fixed:
 * page content looks up codes that exist only after embedding, and it checks glyph texts that must
 * be complete for the whole document.
 */
#include "transfer/export/pdf_document.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "store/core_error.h"
#include "transfer/export/pdf_embed.h"
#include "transfer/export/pdf_objects.h"
#include "localization/localization.h"

namespace quenbar::export_::pdf {

namespace {

// What the document needs from one font: its object number, the number in its resource name, the
// glyphs with their texts, and the code of each glyph. The first pass fills the glyphs; the rest
// follows when the fonts are embedded.
struct FontUse {
    uint32_t object = 0;
    int resource = 0;
    UsedGlyphs glyphs;
    std::map<uint32_t, uint16_t> codes;
};

// One shaped cluster: glyphs [first, last) of an item in drawing order, and the bytes
// of the item's text they draw.
struct Cluster {
    size_t first = 0, last = 0;
    uint32_t start = 0, end = 0;
};

std::vector<Cluster> clusters_of(const PdfItem& item) {
    std::vector<Cluster> out;
    // Neighbouring glyphs with the same text start form one cluster: starts 0, 0, 2 give the glyph
    // ranges [0, 2) and [2, 3).
    for (size_t i = 0; i < item.glyphs.size();) {
        size_t j = i;
        while (j < item.glyphs.size() && item.glyphs[j].start == item.glyphs[i].start) ++j;
        // An end before the start is raised to the start. The cluster then has empty text, where
        // the subtraction in cluster_text would wrap round to a huge length.
        out.push_back({i, j, item.glyphs[i].start, std::max(item.glyphs[i].start, item.glyphs[i].end)});
        i = j;
    }
    return out;
}

// The glyphs of a cluster in the order a reader takes them: right-to-left runs are drawn backwards.
std::vector<size_t> reading_order(const PdfItem& item, const Cluster& cluster) {
    std::vector<size_t> order;
    for (size_t i = cluster.first; i < cluster.last; ++i) order.push_back(i);
    if (item.right_to_left) std::reverse(order.begin(), order.end());
    return order;
}

std::string_view cluster_text(const PdfItem& item, const Cluster& cluster) {
    return std::string_view(item.text).substr(cluster.start, cluster.end - cluster.start);
}

// The characters of a text in the opposite order.
std::string reversed_chars(std::string_view text) {
    std::vector<std::string_view> chars;
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        const int32_t at = i;
        // Steps over a whole UTF-8 character, so reversing changes the order of characters but
        // never the bytes inside one.
        U8_FWD_1(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()));
        chars.push_back(text.substr(static_cast<size_t>(at), static_cast<size_t>(i - at)));
    }
    std::string out;
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    return out;
}

// What each glyph of a cluster shows: a lone glyph shows the whole cluster (a ligature,
// a conjunct, a contextual form); among several, a glyph that the face's character map
// gives for one of the cluster's characters shows that character, and the first glyph
// left without one shows the characters left over. A glyph keeps the first text it got.
// Right-to-left runs are shown backwards, and so are the several characters of one of
// their glyphs, as readers of reverse-order text expect.
void learn_texts(const PdfFontEntry& entry, const PdfItem& item, const Cluster& cluster,
                 std::map<uint32_t, std::string>& texts) {
    const std::string_view text = cluster_text(item, cluster);
    if (text.empty()) return;
    const auto shown = [&](std::string_view chars) {
        return item.right_to_left ? reversed_chars(chars) : std::string(chars);
    };
    if (cluster.last - cluster.first == 1) {
        const uint32_t glyph = item.glyphs[cluster.first].glyph;
        if (!texts.count(glyph)) texts.emplace(glyph, shown(text));
        return;
    }
    const std::vector<size_t> order = reading_order(item, cluster);
    struct Char {
        char32_t c;
        std::string_view bytes;
        bool taken = false;
    };
    std::vector<Char> chars;
    for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
        const int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
        // Bytes that are not valid UTF-8 are looked up as U+FFFD but keep their own form in the
        // text.
        chars.push_back({c < 0 ? 0xFFFD : static_cast<char32_t>(c), text.substr(at, i - at)});
    }
    std::vector<std::string> shows(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const uint32_t glyph = item.glyphs[order[k]].glyph;
        for (Char& ch : chars) {
            // Glyph 0 means that the face has no glyph for the character, so it must not count as
            // a match. A taken character is passed over, so a repeated one can go to the next
            // glyph.
            if (ch.taken || entry.nominal_glyph(ch.c) == 0 || entry.nominal_glyph(ch.c) != glyph) continue;
            shows[k] = std::string(ch.bytes);
            ch.taken = true;
            break;
        }
    }
    // With the characters A, B, C and two glyphs of which the first is the face's glyph for B, the
    // first shows "B" and the second gets the rest, "AC". That reads "BAC", so reads_back fails
    // and the cluster carries its typed text. The same happens when no glyph is free to take the
    // rest.
    std::string rest;
    for (const Char& ch : chars) {
        if (!ch.taken) rest += ch.bytes;
    }
    for (size_t k = 0; k < order.size() && !rest.empty(); ++k) {
        if (!shows[k].empty()) continue;
        shows[k] = shown(rest);
        rest.clear();
    }
    for (size_t k = 0; k < order.size(); ++k) {
        // Inserting does nothing for a glyph that already has a text, which is how the first one
        // is kept.
        if (!shows[k].empty()) texts.emplace(item.glyphs[order[k]].glyph, std::move(shows[k]));
    }
}

// Whether the glyphs' own texts give back the cluster's characters in order; where they
// do not (a reordered vowel sign, a glyph that shows different text elsewhere), the
// cluster carries its typed text as actual text.
bool reads_back(const UsedGlyphs& used, const PdfItem& item, const Cluster& cluster) {
    if (cluster.last - cluster.first == 1 && !item.right_to_left) {
        auto it = used.texts.find(item.glyphs[cluster.first].glyph);
        return it != used.texts.end() && it->second == cluster_text(item, cluster);
    }
    std::string drawn;
    // The texts are joined in drawing order. For a right-to-left run the joined string is then
    // reversed once, which also undoes the reversal inside each glyph's text. A single glyph
    // without a text is enough to fail.
    for (size_t i = cluster.first; i < cluster.last; ++i) {
        auto it = used.texts.find(item.glyphs[i].glyph);
        if (it == used.texts.end()) return false;
        drawn += it->second;
    }
    return (item.right_to_left ? reversed_chars(drawn) : drawn) == cluster_text(item, cluster);
}

// The page's glyph runs as text operators; y turns from top-down to PDF's bottom-up.
std::string page_content(PdfLayout& layout, const std::vector<PdfItem>& items, std::map<FontId, FontUse>& fonts) {
    std::string out = "BT\n";
    // The address of a map entry is stable, so comparing pointers tells whether the font changed.
    // The size starts at -1 so that no real size matches it.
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
        // All three are offsets from the item's origin: along is where the layout puts the next
        // glyph, pen is where the reader's text position stands, and rise is the height of the
        // open line of glyphs.
        double pen = 0, along = 0, rise = 0;
        bool open = false;
        // Begins a new glyph array at an absolute position and closes the one before, so pen and
        // rise match the reader's again.
        auto start_at = [&](double x, double y) {
            if (open) out += "] TJ\n";
            out += "1 0 0 1 " + number(base_x + x) + " " + number(base_y + y) + " Tm [";
            open = true;
            pen = x;
            rise = y;
        };
        for (const Cluster& cluster : clusters_of(item)) {
            const bool marked = !cluster_text(item, cluster).empty() && !reads_back(use.glyphs, item, cluster);
            if (marked) {
                if (open) out += "] TJ\n";
                // The span must open outside a glyph array, so the current one is closed; the next
                // glyph then starts a new one.
                open = false;
                out += "/Span << /ActualText " + text_string(cluster_text(item, cluster)) + " >> BDC\n";
            }
            for (size_t i = cluster.first; i < cluster.last; ++i) {
                const PdfGlyph& g = item.glyphs[i];
                const double gx = along + g.x_offset * size, gy = g.y_offset * size;
                // An array can shift glyphs only along the line, so a change in height needs a new
                // position. Differences up to 0.0005 points are ignored as rounding noise.
                if (!open || std::abs(gy - rise) > 0.0005) {
                    start_at(gx, gy);
                } else if (std::abs(gx - pen) > 0.0005) {
                    // The numbers in the array are thousandths of the font size and are subtracted
                    // from the position, hence the minus sign: a gap of 0.6 points at size 12 is
                    // written as -50.
                    out += number(-(gx - pen) * 1000.0 / size) + " ";
                }
                const uint16_t code = use.codes.at(g.glyph);
                static const char hex[] = "0123456789ABCDEF";
                // Every code is written as four hex digits, two bytes, so leading zeros must stay:
                // 42 becomes <002A>.
                out += '<';
                out += {hex[code >> 12], hex[(code >> 8) & 15], hex[(code >> 4) & 15], hex[code & 15]};
                out += "> ";
                // The pen moves by the advance in whole thousandths, while along keeps the
                // layout's own value. An advance of 0.5564 at size 10 moves the pen 5.56 points;
                // if the layout moved 5.564, the next glyph gets a correction of -0.4, so the
                // differences never add up along a line.
                pen = gx + std::lround(entry.advance(g.glyph) * 1000.0f) / 1000.0 * size;
                along += g.x_advance * size;
            }
            if (marked) {
                out += "] TJ\nEMC\n";
                open = false;
            }
        }
        if (open) out += "] TJ\n";
    }
    out += "ET\n";
    return out;
}

}  // namespace

uint32_t finish_to_bytes(PdfLayout& layout, std::string& out, std::string_view title, std::string_view author,
                         std::string_view language, const JobProgress& progress) {
    std::map<FontId, FontUse> fonts;
    for (const std::vector<PdfItem>& page : layout.pages) {
        if (progress.cancelled.load()) throw CoreError::refused(localization::text("Export cancelled."));
        for (const PdfItem& item : page) {
            // Creates the font's entry even for an item without glyphs.
            UsedGlyphs& used = fonts[item.font].glyphs;
            const PdfFontEntry& entry = loaded_font(layout, item.font);
            for (const PdfGlyph& g : item.glyphs) used.glyphs.insert(g.glyph);
            for (const Cluster& cluster : clusters_of(item)) learn_texts(entry, item, cluster, used.texts);
        }
    }

    PdfObjects objects;
    // Numbers are reserved before the bodies exist because the objects refer to each other: a page
    // names its parent, whose list of pages is complete only at the end.
    const uint32_t catalog = objects.reserve(), pages = objects.reserve(), info = objects.reserve();
    std::string resources = "<< /Font << ";
    int next = 0;
    for (auto& [id, use] : fonts) {
        use.object = objects.reserve();
        use.resource = next++;
        resources += "/F" + std::to_string(use.resource) + " " + std::to_string(use.object) + " 0 R ";
    }
    resources += ">> >>";
    // Passes on the glyph texts together with the glyphs, so it has to wait until the first pass
    // has seen the last page.
    for (auto& [id, use] : fonts) use.codes = embed_font(objects, use.object, loaded_font(layout, id), use.glyphs);

    std::string kids;
    for (const std::vector<PdfItem>& page : layout.pages) {
        const uint32_t page_object = objects.reserve(), content = objects.reserve();
        objects.stream(content, page_content(layout, page, fonts));
        // The page is US Letter, 612 by 792 points, and all pages share the same font resources.
        objects.object(page_object, "<< /Type /Page /Parent " + std::to_string(pages) +
                                        " 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents " +
                                        std::to_string(content) + " 0 R >>");
        kids += std::to_string(page_object) + " 0 R ";
    }
    objects.object(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(layout.pages.size()) + " >>");
    objects.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R /Lang " +
                                text_string(language) + " >>");
    std::string meta = "<< /Producer (Quenbar)";
    if (!title.empty()) meta += " /Title " + text_string(title);
    if (!author.empty()) meta += " /Author " + text_string(author);
    meta += " >>";
    objects.object(info, meta);
    // Appends to the caller's string and does so last, so a cancelled job leaves it unchanged.
    out += objects.finish(catalog, info);
    return static_cast<uint32_t>(layout.pages.size());
}

uint32_t finish_to_writer(PdfLayout& layout, const std::function<void(std::string_view)>& write,
                          std::string_view title, std::string_view author, std::string_view language,
                          const JobProgress& progress) {
    std::string bytes;
    const uint32_t count = finish_to_bytes(layout, bytes, title, author, language, progress);
    // The document arrives in a single call once it is complete; a job cancelled during the first
    // pass throws before anything is written.
    write(bytes);
    return count;
}

}  // namespace quenbar::export_::pdf
