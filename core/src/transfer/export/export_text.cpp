/*
 * Picks the writer for the chosen format and hands it the loaded book, the job and the open file.
 * The writers report chapters and watch for cancelling themselves.
 */
#include "transfer/export/export_text.h"

#include "transfer/export/docx_book.h"
#include "transfer/export/epub_writer.h"
#include "transfer/export/html_writer.h"
#include "transfer/export/markdown_writer.h"
#include "transfer/export/pdf_book.h"
#include "transfer/export/writer_steps.h"

namespace quenbar::export_ {

void export_text(JobProgress& progress, ExportFormat format, const ExportBook& book, OutputFile& file) {
    // Catches a job cancelled before the writing began, while nothing has gone into the file yet.
    check_cancelled(progress);
    switch (format) {
    case ExportFormat::markdown: return write_markdown(progress, book, file);
    case ExportFormat::html: return write_html(progress, book, file);
    case ExportFormat::epub: return write_epub(progress, book, file);
    case ExportFormat::docx: return write_docx(progress, book, file);
    case ExportFormat::pdf: return pdf::write_book(book, progress, file);
    }
}

}  // namespace quenbar::export_
