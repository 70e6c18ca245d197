/*
 * Formats a whole book as one string of paragraphs, first the title page and then the chapters,
 * and hands it to docx::package_parts, which adds the surrounding parts and writes the archive.
 * The file is not used until the chapter loop has ended. The list counters pass by reference
 * through add_block and block_runs to container_prefix, so numbering carries on from block to
 * block within a chapter.
 */
#include "transfer/export/docx_book.h"

#include "transfer/export/docx_package.h"
#include "transfer/export/writer_steps.h"
#include "transfer/export/xml_text.h"

namespace quenbar::export_ {
namespace {

using docx::DocxParagraphFormat;

// Positions in the style_ids table of docx_package.cpp; the two must change together.
constexpr int normal = 0, title_style = 1, heading1 = 2;

std::vector<TextRun> text_run(std::string text, std::vector<Mark> marks = {}) {
    return {TextRun{std::move(text), std::move(marks)}};
}

// Quotes show by indentation only, so their markers leave the prefix.
std::vector<TextRun> block_runs(const DocBlock& block, ListCounters& counters) {
    std::string prefix = container_prefix(block.containers, counters, "\u2022 ");
    // The search resumes at the erased position because the rest has moved up to it: in "> > " the
    // second marker is then found at 0 too.
    for (std::size_t at = prefix.find("> "); at != std::string::npos; at = prefix.find("> ", at)) prefix.erase(at, 2);
    std::vector<TextRun> runs;
    if (!prefix.empty()) runs.push_back(TextRun{prefix, {}});
    runs.insert(runs.end(), block.runs.begin(), block.runs.end());
    return runs;
}

void add_block(std::string& body, const DocBlock& block, ListCounters& counters, bool right_to_left) {
    std::vector<TextRun> runs = block_runs(block, counters);
    // 720 twentieths of a point are half an inch.
    DocxParagraphFormat format{.space_after = 200, .first_line_indent = 720, .right_to_left = right_to_left};
    if (!block.containers.empty()) {
        format.first_line_indent = 0;
        // Each container adds half an inch, so a block inside two of them starts at 1440, one
        // inch.
        format.left_indent = static_cast<uint32_t>(720 * block.containers.size());
    }
    if (std::holds_alternative<BlockType::heading>(block.kind.value)) {
        // The marks go on after the prefix was added, so a heading's bullet or number turns bold
        // with it. The paragraph style stays Normal.
        runs = with_mark(runs, Mark{Mark::bold{}});
    } else if (std::holds_alternative<BlockType::codeBlock>(block.kind.value)) {
        runs = with_mark(runs, Mark{Mark::code{}});
    } else if (std::holds_alternative<BlockType::horizontalRule>(block.kind.value)) {
        // Replaces the runs whole, prefix included, but keeps the containers' left indent.
        runs = text_run("#");
        format.centered = true;
        format.first_line_indent = 0;
    }
    docx::document_xml(body, normal, runs, format);
}

}  // namespace

void write_docx(JobProgress& progress, const ExportBook& book, OutputFile& file) {
    // Escaped here because package_parts inserts the language as it is; title and author go over
    // raw, since it escapes those itself.
    const std::string language = xml_escape(book.language);
    std::string body;
    const bool rtl = book.right_to_left;
    // An empty paragraph that pushes the title 200 points down (4000 / 20).
    docx::document_xml(body, normal, {}, {.space_before = 4000, .right_to_left = rtl});
    docx::document_xml(body, title_style, text_run(book.title),
                       {.space_after = 400, .centered = true, .right_to_left = rtl});
    if (!book.author.empty())
        docx::document_xml(body, normal, text_run("by " + book.author, {Mark{Mark::italic{}}}),
                           {.space_after = 200, .centered = true, .right_to_left = rtl});
    // No page-break paragraph after the title page: the first chapter heading's
    // page break before already starts page 2, and both together would leave it blank.
    for (const auto& chapter : book.chapters) {
        check_cancelled(progress);
        docx::document_xml(body, heading1, text_run(chapter.title),
                           {.space_after = 400, .page_break_before = true, .right_to_left = rtl});
        // Declared inside the loop so that list numbering starts afresh in each chapter.
        ListCounters counters;
        for (const auto& block : chapter.document.blocks) add_block(body, block, counters, rtl);
        chapter_written(progress);
    }
    docx::package_parts(file, body, language, book.title, book.author, rtl);
}

}  // namespace quenbar::export_
