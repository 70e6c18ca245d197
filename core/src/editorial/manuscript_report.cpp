// The client report as blocks, and those blocks as HTML, CSV and PDF.
#include "editorial/findings.h"
#include "editorial/manuscript.h"
#include "transfer/export/pdf_document.h"
#include "transfer/export/pdf_layout.h"
#include "transfer/export/xml_text.h"
#include "shared/job_progress.h"
#include "localization/languages.h"

namespace quenbar::editorial::manuscript {
namespace {

// Wraps each cell in quotes and doubles the quotes inside it, so commas and line feeds stay within
// the cell. Text a spreadsheet would take for a formula gets a leading apostrophe: =1+1 becomes
// "'=1+1".
std::string csv_cell(const std::string& text) {
    std::string out = "\"";
    // Looks past leading white space, so "  =A1" is caught too. Blank text has no such character
    // and is ruled out before the index is used.
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const bool formula = first != std::string::npos && std::string_view("=+-@").find(text[first]) != std::string_view::npos;
    if (formula || (!text.empty() && (text[0] == '\t' || text[0] == '\r'))) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string brand_line(const ReportContent& content) {
    return (content.brand.empty() ? std::string("Editorial review") : content.brand) + " — " + content.version_label;
}

}  // namespace

// Fixes the order of the report for HTML, PDF and DOCX in one place; CSV works from the items
// directly. Title and brand line are always blocks 0 and 1, and report_html relies on that
// position.
std::vector<ReportBlock> report_blocks(const ReportContent& content) {
    std::vector<ReportBlock> blocks{{ReportBlockKind::title, content.title},
                                    {ReportBlockKind::paragraph, brand_line(content)}};
    if (!content.introduction.empty()) blocks.push_back({ReportBlockKind::paragraph, content.introduction});
    // A section without entries gets no heading either, so a report of style rules alone goes
    // straight from the opening to the style sheet.
    if (!content.items.empty()) {
        blocks.push_back({ReportBlockKind::heading, "Review findings"});
        for (const auto& item : content.items) {
            blocks.push_back({ReportBlockKind::item_heading, item.title});
            blocks.push_back({ReportBlockKind::paragraph, findings::severity_label(item.severity) + " · " + findings::status_label(item.status)});
            blocks.push_back({ReportBlockKind::paragraph, item.text});
            for (const auto& line : item.locations) blocks.push_back({ReportBlockKind::paragraph, line});
        }
    }
    if (!content.rules.empty()) {
        blocks.push_back({ReportBlockKind::heading, "Style sheet"});
        for (const auto& rule : content.rules) {
            blocks.push_back({ReportBlockKind::item_heading, rule.term});
            blocks.push_back({ReportBlockKind::paragraph, rule.preferred});
            if (!rule.note.empty()) blocks.push_back({ReportBlockKind::paragraph, rule.note});
        }
    }
    return blocks;
}

// All report text passes through xml_escape; only the fixed markup is added as it is. The pre-wrap
// rule keeps line feeds inside paragraphs visible, so they need no markup of their own.
std::string report_html(const ReportContent& content) {
    std::string html = "<!doctype html><html lang=\"" + export_::xml_escape(content.language) + "\" dir=\"" +
                       (languages::is_right_to_left(content.language) ? "rtl" : "ltr") +
                       "\"><meta charset=\"utf-8\"><title>" + export_::xml_escape(content.title) +
                       " — Editorial report</title><style>body{max-width:48rem;margin:3rem auto;padding:0 1.5rem;"
                       "font:17px/1.6 Georgia,serif;color:#202124}p{white-space:pre-wrap}h2{margin-block-start:2rem}"
                       "</style><main>";
    const auto blocks = report_blocks(content);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const char* tag = blocks[i].kind == ReportBlockKind::title          ? "h1"
                          : blocks[i].kind == ReportBlockKind::heading      ? "h2"
                          : blocks[i].kind == ReportBlockKind::item_heading ? "h3"
                                                                            : "p";
        // A copy, because the block at index 1 may get a prefix. A new block placed ahead of the
        // brand line in report_blocks would move that prefix to the wrong text.
        std::string text = blocks[i].text;
        // The product's name stands in only for a missing brand; a brand is never
        // printed twice.
        if (i == 1 && content.brand.empty()) text = "Quenbar editorial review · " + text;
        html += std::string("<") + tag + ">" + export_::xml_escape(text) + "</" + tag + ">";
    }
    return html + "</main></html>";
}

// Lists the findings only, one row each; introduction and style sheet have no place in these
// columns.
std::string report_csv(const ReportContent& content) {
    auto row = [](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + csv_cell(cells[i]);
        return line;
    };
    // The three leading bytes are the UTF-8 byte order mark, which helps spreadsheet programs pick
    // the right encoding.
    std::string csv = "\xEF\xBB\xBF" + row({"Title", "Status", "Severity", "Query / finding", "Evidence", "Client reply"});
    for (const auto& item : content.items) {
        std::string evidence;
        // Locations share one cell and are parted by a bare line feed, while rows are parted by
        // carriage return and line feed. The last row has no line end.
        for (std::size_t i = 0; i < item.locations.size(); ++i) evidence += (i ? "\n" : "") + item.locations[i];
        // Status and severity are written as keys, not as the labels the other formats show. The
        // empty last cell keeps six columns and leaves room for the client's reply.
        csv += "\r\n" + row({item.title, findings::status_key(item.status), findings::severity_key(item.severity),
                             item.text, evidence, ""});
    }
    return csv;
}

// Places the blocks one below another, with layout.y as the running position that each step moves
// down. The first page is added before any text is laid out.
std::string report_pdf(const ReportContent& content) {
    export_::pdf::PdfLayout layout;
    layout.pages.emplace_back();
    layout.right_to_left = languages::is_right_to_left(content.language);
    layout.language = content.language;
    layout.y = 78;
    for (const auto& block : report_blocks(content)) {
        export_::pdf::PdfParagraphStyle style;
        float before = 0;
        switch (block.kind) {
            case ReportBlockKind::title: style.size = 22, style.bold = true; break;
            case ReportBlockKind::heading: style.size = 16, style.bold = true, before = 14; break;
            case ReportBlockKind::item_heading: style.size = 13, style.bold = true, before = 9; break;
            case ReportBlockKind::paragraph: style.size = 12; break;
        }
        // Follows the font size: a title of 22 gets lines of 34.1, a paragraph of 12 lines of
        // 18.6.
        style.line_height = style.size * 1.55f;
        layout.y += before;
        // Line feeds inside a report text start new lines of the same block.
        std::size_t start = 0;
        // Handles each piece between line feeds, and the last one before leaving the loop. An
        // empty piece only moves down by one line, so "a\n\nb" keeps its blank line and an empty
        // text still takes up one.
        while (true) {
            const std::size_t end = block.text.find('\n', start);
            const std::string_view line = std::string_view(block.text).substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.empty())
                layout.y += style.line_height;
            else
                export_::pdf::add_text_paragraph(layout, line, style);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        layout.y += 5;
    }
    std::string out;
    // Created only because finish_to_bytes needs one; it stays local, so no caller can follow this
    // step.
    const auto progress = job_progress::create();
    export_::pdf::finish_to_bytes(layout, out, content.title, content.brand, content.language, *progress);
    return out;
}

}  // namespace quenbar::editorial::manuscript
