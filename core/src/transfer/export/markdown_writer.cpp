/*
 * Turns a loaded book into Markdown, streamed chapter by chapter. Each block becomes its container
 * prefix plus its content, and the content is built from runs that are escaped first and then
 * wrapped in emphasis and link marks. Escaping has two levels: characters with a meaning anywhere
 * are handled per run, those with a meaning only at the start of a line per paragraph.
 */
#include "transfer/export/markdown_writer.h"

#include <algorithm>

#include "transfer/export/writer_steps.h"
#include "localization/localization.h"

namespace quenbar::export_ {
namespace {

bool has(const TextRun& run, auto probe) { return std::any_of(run.marks.begin(), run.marks.end(), probe); }

bool in_list_item(const DocBlock& block) {
    // One container other than a quote is enough: a quote inside a list item counts, a block with
    // quotes alone does not.
    return std::any_of(block.containers.begin(), block.containers.end(), [](const Container& container) {
        return !std::holds_alternative<Container::blockquote>(container.value);
    });
}

std::string inline_text(const std::vector<TextRun>& runs) {
    std::string text;
    for (const auto& run : runs) text += markdown_run(run);
    return text;
}

// Text that Markdown would read as a heading, list or quote gets a backslash.
std::string paragraph_text(std::string text) {
    // An asterisk is not in this set because the run has escaped it already.
    if (!text.empty() && std::string_view("#+->").find(text[0]) != std::string_view::npos) return "\\" + text;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "1984. A year" becomes "1984\. A year", which would otherwise open a numbered list. "3rd"
    // has no dot after its digits and stays as it is.
    if (digits > 0 && digits < text.size() && text[digits] == '.') text.insert(digits, "\\");
    return text;
}

std::string code_text(const DocBlock& block, const std::optional<std::string>& language) {
    std::string code;
    // The raw text of the runs is taken, since backslashes and marks would show literally inside a
    // fence.
    for (const auto& run : block.runs) code += run.text;
    std::size_t longest = 0, current = 0;
    for (char c : code) {
        current = c == '`' ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    // The fence must be longer than any row of backticks in the code, or that row would close it
    // early: a row of three gives a fence of four. Code without backticks gets the usual three.
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    return fence + language.value_or("") + "\n" + code + "\n" + fence;
}

std::string block_content(const DocBlock& block) {
    return std::visit(
        [&](const auto& kind) -> std::string {
            using Kind = std::decay_t<decltype(kind)>;
            // "#" and "##" belong to the book and chapter titles, so a level 1 heading in the text
            // starts at "###".
            if constexpr (std::is_same_v<Kind, BlockType::heading>)
                return std::string(kind.level + 2u, '#') + " " + inline_text(block.runs);
            else if constexpr (std::is_same_v<Kind, BlockType::codeBlock>)
                return code_text(block, kind.language);
            else if constexpr (std::is_same_v<Kind, BlockType::horizontalRule>)
                return "* * *";
            else
                return paragraph_text(inline_text(block.runs));
        },
        block.kind.value);
}

}  // namespace

std::string markdown_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '\\' || c == '_' || c == '`') out += '\\';
        out += c;
    }
    return out;
}

std::string markdown_run(const TextRun& run) {
    std::string text;
    // Escaping comes before the line breaks and marks are added, or their own backslashes and
    // asterisks would be escaped too.
    for (char c : markdown_escape(run.text)) {
        if (c == '\n') text += '\\';
        text += c;
    }
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::italic>(m.value); })) text = "*" + text + "*";
    if (has(run, [](const Mark& m) { return std::holds_alternative<Mark::bold>(m.value); })) text = "**" + text + "**";
    // The first link wraps the text with its emphasis already in place and ends the function, so
    // further links on the run are ignored. A "]" in the label or a ")" in the address would end
    // that part early without its backslash.
    for (const auto& mark : run.marks) {
        const auto* link = std::get_if<Mark::link>(&mark.value);
        if (!link) continue;
        std::string label, href;
        for (char c : text) {
            if (c == ']') label += '\\';
            label += c;
        }
        for (char c : link->href) {
            if (c == '\\' || c == ')') href += '\\';
            href += c;
        }
        return "[" + label + "](" + href + ")";
    }
    return text;
}

std::string markdown_body(const Document& document) {
    std::string body;
    ListCounters counters;
    const DocBlock* previous = nullptr;
    for (const auto& block : document.blocks) {
        // Neighbouring list items are one line break apart, which keeps the list tight; other
        // blocks need a blank line to stay separate paragraphs.
        if (!body.empty()) body += previous && in_list_item(*previous) && in_list_item(block) ? "\n" : "\n\n";
        body += container_prefix(block.containers, counters, "- ") + block_content(block);
        previous = &block;
    }
    return body;
}

void write_markdown(JobProgress& progress, const ExportBook& book, OutputFile& file) {
    std::string head = "# " + markdown_escape(book.title) + "\n\n";
    if (!book.author.empty()) head += "*by " + markdown_escape(book.author) + "*\n\n";
    // The blank line before the rule matters: directly under a line of text, "---" would turn that
    // text into a heading.
    file.write(head + "---\n\n");
    for (const auto& chapter : book.chapters) {
        check_cancelled(progress);
        file.write("## " + markdown_escape(chapter.title) + "\n\n" + markdown_body(chapter.document) + "\n\n---\n\n");
        chapter_written(progress);
    }
    file.write("*" + localization::word_count_text(book.words) + "*\n");
}

}  // namespace quenbar::export_
