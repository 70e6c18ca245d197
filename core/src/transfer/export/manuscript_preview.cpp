/*
 * Typesets a manuscript to PDF bytes in memory, either whole with the starting page of each
 * chapter, or as the title page alone. Both ways copy what they need under the library lock, let
 * it go, and then lay out and finish the document. The whole preview shares its block styles and
 * list prefixes with the PDF file export but sets its own chapter openings.
 */
#include "transfer/export/manuscript_preview.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "store/core_error.h"
#include "transfer/export/export_book.h"
#include "transfer/export/pdf_book.h"
#include "transfer/export/pdf_document.h"
#include "localization/languages.h"
#include "localization/localization.h"
#include "store/queries.h"

namespace quenbar::export_ {

namespace {

std::string upper(const std::string& text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    // The root locale keeps the result the same on every computer: "i" becomes "I" even where the
    // system language is Turkish. The text can grow, as "ß" becomes "SS".
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    return s.toUTF8String(out);
}

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

ManuscriptPreview export_manuscript(store::Library& library, const std::string& book_id, const PreviewStyle& style,
                                    const std::string& author) {
    ExportBook book;
    try {
        auto lock = library.lock();
        book = load_export_book(lock.connection(), book_id, author);
    } catch (const CoreError& error) {
        // The case is told apart by kind and by exact wording, so this text must stay equal to the
        // one load_export_book throws. Any other refusal, or a missing book, goes on to the
        // caller.
        if (error.kind() != CoreError::Kind::Refused || error.message() != "No chapters with content to export") throw;
        return ManuscriptPreview{{}, 0, localization::word_count_text(0), {}, true};
    }

    pdf::BegunDocument doc = pdf::begin_document(book.title, book.author, book.right_to_left, style, book.language);
    pdf::PdfLayout& layout = doc.layout;
    ManuscriptPreview preview;
    for (const ExportChapter& chapter : book.chapters) {
        layout.new_page();
        // The page index counts from zero and is taken after the new page was added: behind a
        // title page of one page, the first chapter gets 1. The title is kept as typed; only the
        // drawn one is in capitals.
        preview.chapters.push_back({chapter.id, chapter.title, static_cast<uint32_t>(layout.pages.size() - 1)});
        // Two inches down from the top edge, at 72 points to the inch.
        layout.y = 72 + 72;
        pdf::add_text_paragraph(layout, upper(chapter.title), pdf::PdfParagraphStyle{14, 22, 0, 0, true, false, false, true});
        layout.y += 15;
        ListCounters counters;
        bool first_paragraph = true;
        for (const DocBlock& block : chapter.document.blocks) {
            if (std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
                pdf::add_text_paragraph(layout, "* * *", doc.body);
                continue;
            }
            pdf::PdfParagraphStyle paragraph = pdf::block_style(block, doc.body);
            if (std::holds_alternative<BlockType::paragraph>(block.kind.value)) {
                // The first plain paragraph of a chapter starts flush left. A heading, code block
                // or rule before it does not use this up.
                if (first_paragraph) paragraph.first_line_indent = 0;
                first_paragraph = false;
            }
            pdf::break_lines(layout, pdf::block_runs(block, counters), paragraph);
        }
    }
    layout.y += 30;
    preview.wordsLabel = localization::word_count_text(book.words);
    pdf::PdfParagraphStyle count = doc.body;
    count.size = 10;
    pdf::add_text_paragraph(layout, preview.wordsLabel, count);

    std::string pdf;
    // A local job that nobody else can reach, so nothing can cancel the typesetting.
    const JobProgress never_cancelled;
    preview.pageCount = pdf::finish_to_bytes(layout, pdf, book.title, book.author, book.language, never_cancelled);
    preview.pdf = bytes_of(pdf);
    preview.empty = false;
    return preview;
}

std::vector<uint8_t> export_book_pdf(store::Library& library, const std::string& book_id, const PreviewStyle& style,
                                     const std::string& author) {
    ProjectSummary summary;
    {
        auto lock = library.lock();
        // The summary is enough for a title page, so no chapter is loaded, and the emptiness test
        // relies on its word count.
        summary = store::project_summary(lock.connection(), book_id);
    }
    if (summary.wordCount == 0) return {};
    pdf::BegunDocument doc =
        pdf::begin_document(summary.title, author, languages::is_right_to_left(summary.manuscriptLanguage), style,
                            summary.manuscriptLanguage);
    std::string pdf;
    const JobProgress never_cancelled;
    pdf::finish_to_bytes(doc.layout, pdf, summary.title, author, summary.manuscriptLanguage, never_cancelled);
    return bytes_of(pdf);
}

}  // namespace quenbar::export_
