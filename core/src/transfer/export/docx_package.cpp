/*
 * Produces WordprocessingML: document_xml appends one paragraph at a time to the caller's string,
 * and package_parts then wraps that string in the fixed parts and zips them. Run text, title and
 * author are escaped here, while the body and the language are inserted as given. The parts refer
 * to each other by name, so part names, relationship targets, content types and style ids have to
 * agree across the functions.
 */
#include "transfer/export/docx_package.h"

#include <algorithm>

#include "transfer/archive/zip_writer.h"
#include "transfer/export/utc_time.h"
#include "transfer/export/xml_text.h"
#include "text/html.h"

namespace quenbar::export_::docx {
namespace {

using archive::ZipWriter;

// The first two are also namespaces and must match the standard exactly. Relationship types are
// built by appending to the last two: office_relationships ends in a slash, relationships does
// not, so its suffix brings one.
constexpr const char* main_namespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* relationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* office_relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The position is the style index callers pass to document_xml, and each id must be defined in
// styles(), or the paragraphs naming it lose their formatting.
constexpr const char* style_ids[] = {"Normal", "Title", "Heading1", "Heading2"};

bool has(const TextRun& run, auto probe) { return std::any_of(run.marks.begin(), run.marks.end(), probe); }

// The schema fixes the order of run properties and allows each once, whatever
// order or repetition the run's marks have. Word draws right-to-left text with the
// complex-script bold and italic, so those runs carry both.
std::string run_properties(const TextRun& run, bool right_to_left) {
    // Marks are looked up in schema order rather than walked in run order, so a run marked italic,
    // bold, bold gives w:b and then w:i, once each. A mark with no test here, such as a link, adds
    // nothing and its text stays plain.
    std::string out;
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::code>(m.value); }))
        out += "<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\"/>";
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::bold>(m.value); }))
        out += right_to_left ? "<w:b/><w:bCs/>" : "<w:b/>";
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::italic>(m.value); }))
        out += right_to_left ? "<w:i/><w:iCs/>" : "<w:i/>";
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::strike>(m.value); })) out += "<w:strike/>";
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::underline>(m.value); }))
        out += "<w:u w:val=\"single\"/>";
    if (right_to_left) out += "<w:rtl/>";
    return out;
}

// Every part of the package needs a content type. The two defaults cover the relationship parts
// and plain XML; the overrides name the parts with a type of their own, so a part added in
// package_parts may need an entry here.
std::string content_types() {
    return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/word/document.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
           "<Override PartName=\"/word/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
}

// The entry point of the package: a word processor finds the main document through the first
// relationship, not through its path. Targets are relative to the package root.
std::string package_relationships() {
    return std::string("<Relationships xmlns=\"") + relationships + "\"><Relationship Id=\"rId1\" Type=\"" +
           office_relationships + "officeDocument\" Target=\"word/document.xml\"/><Relationship Id=\"rId2\" Type=\"" +
           relationships + "/metadata/core-properties\" Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" Type=\"" +
           office_relationships + "extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
}

// Belongs to word/document.xml, so its target is relative to the word folder. Without this link
// the style ids in the body would lead nowhere.
std::string document_relationships() {
    return std::string("<Relationships xmlns=\"") + relationships + "\"><Relationship Id=\"rId1\" Type=\"" +
           office_relationships + "styles\" Target=\"styles.xml\"/></Relationships>";
}

// The body must be finished paragraph XML, as it is not escaped. The section properties have to be
// the last child of w:body. At 1440 units to the inch, 12240 by 15840 is 8.5 by 11 inches.
std::string document(std::string_view body) {
    return std::string("<w:document xmlns:w=\"") + main_namespace + "\"><w:body>" + std::string(body) +
           "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
           "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr></w:body></w:document>";
}

// size is in half-points, so 24 means 12 point. Right-to-left text takes its size and bold from
// the complex-script elements, and without them it would ignore this style.
std::string style(std::string_view id, std::string_view name, bool bold, int size, bool right_to_left) {
    const std::string half_points = std::to_string(size);
    return "<w:style w:type=\"paragraph\" w:styleId=\"" + std::string(id) + "\"><w:name w:val=\"" + std::string(name) +
           "\"/><w:rPr>" + (bold ? (right_to_left ? "<w:b/><w:bCs/>" : "<w:b/>") : "") + "<w:sz w:val=\"" +
           half_points + "\"/>" + (right_to_left ? "<w:szCs w:val=\"" + half_points + "\"/>" : "") +
           "</w:rPr></w:style>";
}

// The document defaults come first and hold for whatever a style leaves unset. The language goes
// into attributes unescaped, so it must arrive escaped. In a right-to-left document w:val still
// names the language of Latin text and w:bidi that of complex-script text.
std::string styles(std::string_view language, bool right_to_left) {
    const std::string lang(language);
    return std::string("<w:styles xmlns:w=\"") + main_namespace +
           "\"><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
           "w:cs=\"Times New Roman\"/><w:sz w:val=\"24\"/>" +
           (right_to_left ? "<w:szCs w:val=\"24\"/><w:lang w:val=\"" + lang + "\" w:bidi=\"" + lang + "\"/>"
                          : "<w:lang w:val=\"" + lang + "\"/>") +
           "</w:rPr></w:rPrDefault></w:docDefaults>" + style("Normal", "Normal", false, 24, right_to_left) +
           style("Title", "Title", false, 48, right_to_left) + style("Heading1", "Heading 1", true, 32, right_to_left) +
           style("Heading2", "Heading 2", true, 28, right_to_left) + "</w:styles>";
}

std::string core_properties(std::string_view title, std::string_view author) {
    // Read once so that the created and modified times are equal. It also means that two exports
    // of the same book can differ in this part.
    const std::string now = utc_time_now();
    return "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>" +
           html::escape_text(title) + "</dc:title><dc:creator>" + html::escape_text(author) +
           "</dc:creator><dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now +
           "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
           "</dcterms:modified></cp:coreProperties>";
}

std::string app_properties() {
    return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
           "<Application>Quenbar</Application></Properties>";
}

}  // namespace

void document_xml(std::string& body, int style, const std::vector<TextRun>& runs, const DocxParagraphFormat& format) {
    // The paragraph properties below are added in the order the schema demands: style, page break,
    // direction, spacing, indent, alignment. A new property has to go in at its schema position,
    // not at the end.
    body += "<w:p><w:pPr><w:pStyle w:val=\"";
    // The clamp keeps the index inside the table: -1 gives Normal and 9 gives Heading2.
    body += style_ids[std::clamp(style, 0, 3)];
    body += "\"/>";
    if (format.page_break_before) body += "<w:pageBreakBefore/>";
    if (format.right_to_left) body += "<w:bidi/>";
    // With the auto rule, line spacing counts in 240ths of a line, so 480 is double spacing; the
    // other lengths are twentieths of a point.
    body += "<w:spacing w:before=\"" + std::to_string(format.space_before) + "\" w:after=\"" +
            std::to_string(format.space_after) + "\" w:line=\"480\" w:lineRule=\"auto\"/><w:ind w:left=\"" +
            std::to_string(format.left_indent) + "\" w:firstLine=\"" + std::to_string(format.first_line_indent) +
            "\"/>";
    if (format.centered) body += "<w:jc w:val=\"center\"/>";
    body += "</w:pPr>";
    for (const auto& run : runs) {
        body += "<w:r><w:rPr>" + run_properties(run, format.right_to_left) + "</w:rPr>";
        std::string_view text = run.text;
        // A line feed inside w:t would show as a mere space, so the text is split at each one with
        // a w:br between the pieces. "a\nb" gives a, break, b; "a\n" gives a, break and an empty
        // piece; an empty run still gives one empty piece.
        for (bool first = true;; first = false) {
            const std::size_t end = text.find('\n');
            if (!first) body += "<w:br/>";
            // Without the preserve attribute, spaces at the edge of a run could be lost, joining
            // words where a mark starts or ends.
            body += "<w:t xml:space=\"preserve\">" + html::escape_text(xml_allowed(text.substr(0, end))) + "</w:t>";
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
        body += "</w:r>";
    }
    body += "</w:p>";
}

void package_parts(OutputFile& output, std::string_view body, std::string_view language, std::string_view title,
                   std::string_view author, bool right_to_left) {
    ZipWriter zip(output.descriptor());
    // add_file takes its bytes by value, so each part is copied and the strings built below may be
    // temporaries.
    const auto add = [&zip](std::string_view name, const std::string& text) {
        zip.add_file(name, text, ZipWriter::Method::deflated);
    };
    add("[Content_Types].xml", content_types());
    add("_rels/.rels", package_relationships());
    add("word/_rels/document.xml.rels", document_relationships());
    add("word/document.xml", document(body));
    add("word/styles.xml", styles(xml_allowed(language), right_to_left));
    // Filtered as a whole after escaping, which covers the title and author inside it.
    add("docProps/core.xml", xml_allowed(core_properties(title, author)));
    add("docProps/app.xml", app_properties());
    // The parts have only been held in memory so far; the file is written here, so a full disk
    // shows up at this call.
    zip.finish();
}

}  // namespace quenbar::export_::docx
