/*
 * Assembles an EPUB in a ZipWriter: the fixed parts and title page first, then a document per
 * chapter, then the navigation, NCX and package documents that list them. The chapter loop fills
 * four strings side by side, and the last three parts are built from these, so they can only
 * follow the loop. Plain text is escaped where it enters markup, whereas bodies passed to
 * xhtml_document are inserted unchanged. The entries reach the file in the closing finish call.
 */
#include "transfer/export/epub_writer.h"

#include <algorithm>
#include <cstdio>

#include "transfer/archive/zip_writer.h"
#include "text/document.h"
#include "transfer/export/utc_time.h"
#include "transfer/export/writer_steps.h"
#include "transfer/export/xml_text.h"
#include "text/html.h"

namespace quenbar::export_ {
namespace {

using archive::ZipWriter;

// The title and author classes are set by write_epub on the title page. A rule has no border and
// shows as three asterisks instead.
constexpr const char* style_sheet =
    "body { font-family: Georgia, \"Times New Roman\", serif; } p { margin: 0; text-indent: 1.5em; } h1.title, "
    "p.author { text-align: center; } hr { border: 0; text-align: center; } hr::after { content: \"* * *\"; }";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty, or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Chapter headings sit one level below the chapter title; the HTML becomes XHTML.
std::string chapter_xhtml(const Document& document) {
    // The levels change on a copy because the book's document is const.
    Document copy = document;
    for (auto& block : copy.blocks)
        if (auto* heading = std::get_if<BlockType::heading>(&block.kind.value))
            heading->level = static_cast<uint8_t>(std::min(heading->level + 1, 6));
    std::string html = document::to_html(copy);
    // XML needs every element closed and does not know the nbsp entity, so a strict reader would
    // reject the chapter. Just these exact spellings are matched; a tag with attributes would pass
    // unchanged.
    replace_all(html, "<br>", "<br/>");
    replace_all(html, "<hr>", "<hr/>");
    replace_all(html, "&nbsp;", "&#160;");
    return html;
}

// Serves as file name and as XML id, which may not start with a digit. Padding is a minimum width:
// 1 gives chapter-001 and 1000 gives chapter-1000. The buffer has room for the 20 digits of a
// 64-bit number.
std::string chapter_id(std::size_t n) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%03zu", n);
    return std::string("chapter-") + digits;
}

void add_xml(ZipWriter& zip, std::string_view name, const std::string& text) {
    zip.add_file(name, xml_allowed(text), ZipWriter::Method::deflated);
}

}  // namespace

// Pass the title raw, as an escaped one would be escaped twice; the body must already be
// well-formed XHTML. The stylesheet link is relative, so the document has to sit beside style.css.
std::string xhtml_document(const ExportBook& book, std::string_view title, std::string_view body) {
    const std::string language = xml_escape(book.language);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"" +
           language + "\" xml:lang=\"" + language + "\" dir=\"" + (book.right_to_left ? "rtl" : "ltr") +
           "\"><head><title>" + html::escape_text(title) +
           "</title><link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\"/></head><body>" + std::string(body) +
           "</body></html>";
}

void write_epub(JobProgress& progress, const ExportBook& book, OutputFile& file) {
    ZipWriter zip(file.descriptor());
    // The EPUB container format demands this entry first and uncompressed, so that the type can be
    // read at a fixed place in the file. Nothing may be added before it.
    zip.add_file("mimetype", "application/epub+zip", ZipWriter::Method::stored);
    add_xml(zip, "META-INF/container.xml",
            "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
            "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
            "</container>");
    zip.add_file("OEBPS/style.css", style_sheet, ZipWriter::Method::deflated);
    // The escaped form, reused for the title page, NCX and package document; xhtml_document gets
    // book.title instead.
    const std::string title = html::escape_text(book.title);
    std::string title_body = "<h1 class=\"title\">" + title + "</h1>";
    if (!book.author.empty()) title_body += "<p class=\"author\">by " + html::escape_text(book.author) + "</p>";
    add_xml(zip, "OEBPS/title.xhtml", xhtml_document(book, book.title, title_body));

    // One entry per chapter goes into each: files of the package, reading order, contents list and
    // NCX points.
    std::string manifest, spine, navigation, points;
    for (std::size_t i = 0; i < book.chapters.size(); ++i) {
        check_cancelled(progress);
        const auto& chapter = book.chapters[i];
        // Counted from 1, like playOrder below. The same id ties the manifest item to its spine
        // entry.
        const std::string id = chapter_id(i + 1);
        const std::string name = id + ".xhtml";
        const std::string chapter_title = html::escape_text(chapter.title);
        // The chapter title is the only h1, since chapter_xhtml has moved the chapter's own
        // headings down.
        add_xml(zip, "OEBPS/" + name,
                xhtml_document(book, chapter.title, "<h1>" + chapter_title + "</h1>" + chapter_xhtml(chapter.document)));
        manifest += "<item id=\"" + id + "\" href=\"" + name + "\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + id + "\"/>";
        navigation += "<li><a href=\"" + name + "\">" + chapter_title + "</a></li>";
        points += "<navPoint id=\"" + id + "\" playOrder=\"" + std::to_string(i + 1) + "\"><navLabel><text>" +
                  chapter_title + "</text></navLabel><content src=\"" + name + "\"/></navPoint>";
        chapter_written(progress);
    }

    add_xml(zip, "OEBPS/nav.xhtml",
            xhtml_document(book, "Contents",
                           "<nav epub:type=\"toc\"><h1>Contents</h1><ol>" + navigation + "</ol></nav>"));
    // Used in both the NCX and the package document, where readers expect the same value.
    const std::string identifier = "urn:uuid:" + xml_escape(book.id);
    add_xml(zip, "OEBPS/toc.ncx",
            "<ncx version=\"2005-1\" xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><head><meta name=\"dtb:uid\" "
            "content=\"" +
                identifier + "\"/></head><docTitle><text>" + title + "</text></docTitle><navMap>" + points +
                "</navMap></ncx>");
    // Left out entirely without an author, as an empty creator element would not be valid.
    const std::string creator =
        book.author.empty() ? "" : "<dc:creator>" + html::escape_text(book.author) + "</dc:creator>";
    // Links inside this part go by id: unique-identifier names the dc:identifier, the spine's toc
    // names the ncx item, and each itemref names a manifest item. A file added under OEBPS also
    // needs its item here. The title page opens the spine but is not in the contents list.
    add_xml(zip, "OEBPS/content.opf",
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\"><metadata "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier id=\"book-id\">" +
                identifier + "</dc:identifier><dc:title>" + title + "</dc:title>" + creator + "<dc:language>" +
                html::escape_text(book.language) + "</dc:language><meta property=\"dcterms:modified\">" +
                utc_time_now() +
                "</meta></metadata><manifest><item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" "
                "media-type=\"application/xhtml+xml\"/><item id=\"ncx\" href=\"toc.ncx\" "
                "media-type=\"application/x-dtbncx+xml\"/><item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>"
                "<item id=\"title\" href=\"title.xhtml\" media-type=\"application/xhtml+xml\"/>" +
                manifest + "</manifest><spine toc=\"ncx\"" +
                (book.right_to_left ? " page-progression-direction=\"rtl\"" : "") + "><itemref idref=\"title\"/>" +
                spine + "</spine></package>");
    zip.finish();
}

}  // namespace quenbar::export_
