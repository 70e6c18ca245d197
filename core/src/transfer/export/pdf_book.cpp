/*
 * Lays out a book as PDF for the file export, and supplies the block styles and prefixed runs that
 * the manuscript preview uses as well. The book is first typeset completely into pages; only then
 * are those pages turned into bytes and passed to the file. The list counters must see the blocks
 * of a chapter in order, since the numbering builds up from block to block.
 */
#include "transfer/export/pdf_book.h"

#include <algorithm>

#include "transfer/export/pdf_document.h"
#include "localization/localization.h"

namespace quenbar::export_::pdf {

PdfParagraphStyle block_style(const DocBlock& block, const PdfParagraphStyle& body) {
    // Whatever is not set below, such as size and line height, comes from the body style.
    PdfParagraphStyle style = body;
    style.indent = 0;
    style.first_line_indent = 36;
    style.bold = style.italic = style.mono = style.centred = false;
    if (!block.containers.empty()) {
        // Each container adds half an inch: three give 108 points, and from ten on the indent
        // stays at 360 so that room is left for the text.
        style.indent = std::min(36.0f * static_cast<float>(block.containers.size()), 360.0f);
        style.first_line_indent = 0;
    }
    if (std::holds_alternative<BlockType::heading>(block.kind.value)) {
        style.bold = true;
        style.first_line_indent = 0;
    } else if (std::holds_alternative<BlockType::codeBlock>(block.kind.value)) {
        style.mono = true;
        style.size = 10;
        style.line_height = 14;
        style.first_line_indent = 0;
    }
    return style;
}

std::vector<TextRun> block_runs(const DocBlock& block, ListCounters& counters) {
    std::string prefix = container_prefix(block.containers, counters, "\xE2\x80\xA2 ");
    // The prefix is built in full first, so that the counters advance, and then loses its quote
    // signs: "> • " becomes "• ".
    for (size_t at; (at = prefix.find("> ")) != std::string::npos;) prefix.erase(at, 2);
    std::vector<TextRun> runs;
    // The prefix is a run of its own without marks, so a bold item does not get its marker from a
    // bold run.
    if (!prefix.empty()) runs.push_back(TextRun{prefix, {}});
    runs.insert(runs.end(), block.runs.begin(), block.runs.end());
    return runs;
}

void write_book(const ExportBook& book, JobProgress& progress, OutputFile& file) {
    BegunDocument doc = begin_document(book.title, book.author, book.right_to_left, std::nullopt, book.language);
    PdfLayout& layout = doc.layout;
    for (const ExportChapter& chapter : book.chapters) {
        check_cancelled(progress);
        layout.new_page();
        layout.y += 60;
        add_text_paragraph(layout, chapter.title, PdfParagraphStyle{16, 22, 0, 0, true, false, false, false});
        layout.y += 15;
        ListCounters counters;
        for (const DocBlock& block : chapter.document.blocks) {
            // A rule skips the prefix as well, so it leaves the list counters alone.
            if (std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
                add_text_paragraph(layout, "#", doc.body);
                continue;
            }
            break_lines(layout, block_runs(block, counters), block_style(block, doc.body));
            layout.y += 6;
        }
        // This reports a chapter as typeset, not as written: the file gets its bytes after the
        // last one.
        chapter_written(progress);
    }
    layout.y += 30;
    PdfParagraphStyle count = doc.body;
    count.size = 10;
    add_text_paragraph(layout, localization::word_count_text(book.words), count);
    finish_to_writer(
        layout, [&](std::string_view bytes) { file.write(bytes); }, book.title, book.author, book.language,
        progress);
}

}  // namespace quenbar::export_::pdf
