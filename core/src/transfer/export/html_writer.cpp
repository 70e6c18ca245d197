/*
 * Writes a book as one self-contained HTML page, in order: the head with its styles and title,
 * each chapter, then the word count and the closing tags. Each chapter goes to the file as soon as
 * it is converted, so the page is never held in memory as a whole. Titles and the author are
 * escaped here, while the chapter text goes through the document's own HTML conversion.
 */
#include "transfer/export/html_writer.h"

#include "text/document.h"
#include "transfer/export/writer_steps.h"
#include "transfer/export/xml_text.h"
#include "text/html.h"
#include "localization/localization.h"

namespace quenbar::export_ {
namespace {

constexpr const char* style_sheet =
    "body { font-family: 'Times New Roman', Times, serif; max-width: 650px; margin: 40px auto; padding: 0 20px; "
    "line-height: 2; font-size: 12pt; color: #000; }\n"
    "h1.title { text-align: center; margin-top: 200px; font-size: 24pt; }\n"
    "p.author { text-align: center; font-style: italic; margin-bottom: 200px; }\n"
    "h2 { margin-top: 80px; margin-bottom: 20px; font-size: 16pt; }\n"
    "p { text-indent: 0.5in; margin: 0 0 0.5em; }\n"
    ".word-count { text-align: center; color: #666; font-size: 10pt; margin-top: 40px; }";

// Headings inside a chapter would compete with the chapter titles: they become bold paragraphs.
Document page_document(const Document& document) {
    // Works on a copy, because the loaded book is shared as const and must keep its headings.
    Document page = document;
    for (auto& block : page.blocks) {
        if (!std::holds_alternative<BlockType::heading>(block.kind.value)) continue;
        // Only the kind changes: the block keeps its containers, so a heading inside a quote stays
        // in the quote.
        block.kind = BlockType{BlockType::paragraph{}};
        block.runs = with_mark(block.runs, Mark{Mark::bold{}});
    }
    return page;
}

}  // namespace

void write_html(JobProgress& progress, const ExportBook& book, OutputFile& file) {
    // Escaped once and used twice, for the window title and for the heading on the page.
    const std::string title = html::escape_text(book.title);
    std::string head = "<!DOCTYPE html>\n<html lang=\"" + xml_escape(book.language) + "\" dir=\"" +
                       (book.right_to_left ? "rtl" : "ltr") + "\">\n<head><meta charset=\"UTF-8\"><title>" + title +
                       "</title><style>" + style_sheet + "</style></head>\n<body>\n<h1 class=\"title\">" + title +
                       "</h1>\n";
    if (!book.author.empty()) head += "<p class=\"author\">by " + html::escape_text(book.author) + "</p>\n";
    file.write(head);
    for (const auto& chapter : book.chapters) {
        check_cancelled(progress);
        file.write("<h2>" + html::escape_text(chapter.title) + "</h2>\n" +
                   document::to_html(page_document(chapter.document)) + "\n");
        chapter_written(progress);
    }
    // The tags opened in the head are closed here, so a job cancelled at a chapter leaves the page
    // unfinished.
    file.write("<p class=\"word-count\">" + localization::word_count_text(book.words) + "</p>\n</body>\n</html>\n");
}

}  // namespace quenbar::export_
