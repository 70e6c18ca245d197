/*
 * Defines the canonical order of marks and the plain-text views of a document. canonical_marks
 * sorts by mark_rank, and plain_text and paragraph_texts both build on block_text, so they agree
 * on each block's text.
 */
#include "text/document.h"

#include <algorithm>

namespace quenbar::document {

int mark_rank(const Mark& mark) {
    // Variant order is the declaration order: bold, italic, underline, strike,
    // code, link, highlight, comment.
    static constexpr int kRankByCase[] = {1, 3, 5, 4, 2, 0, 6, 7};
    // The table is indexed by variant position: link is at index 5 and gets rank 0, the outermost.
    // Reordering the variant means reordering the table.
    return kRankByCase[mark.value.index()];
}

std::vector<Mark> canonical_marks(const std::vector<Mark>& marks) {
    std::vector<Mark> out;
    out.reserve(marks.size());
    for (const Mark& mark : marks) {
        // Compares whole marks, so two comments with different ids both stay, in their given
        // order.
        if (std::find(out.begin(), out.end(), mark) == out.end()) out.push_back(mark);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Mark& a, const Mark& b) { return mark_rank(a) < mark_rank(b); });
    return out;
}

std::string block_text(const DocBlock& block) {
    std::string text;
    for (const TextRun& run : block.runs) text += run.text;
    return text;
}

std::vector<std::string> paragraph_texts(const std::vector<DocBlock>& blocks) {
    std::vector<std::string> texts;
    texts.reserve(blocks.size());
    for (const DocBlock& block : blocks) texts.push_back(block_text(block));
    return texts;
}

std::string plain_text(const Document& document) {
    std::string text;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        if (i > 0) text += '\n';
        text += block_text(document.blocks[i]);
    }
    return text;
}

}  // namespace quenbar::document
