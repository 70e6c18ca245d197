/*
 * Keeps each block's text and word count from the last call and matches the new blocks against
 * them from both ends. Only the stretch between the matching head and tail is counted again, then
 * the lists are rebuilt and summed.
 */
#include "store/paragraph_counts.h"

#include <numeric>
#include <string_view>

#include <quenbar/records.h>

#include "text/document.h"
#include "text/editor_text.h"

namespace quenbar::store {
namespace {

// Whether the block's runs spell `text`, without joining them.
bool spells(const DocBlock& block, std::string_view text) {
    // Run boundaries don't matter: runs "ab" and "c" spell "abc". Text left over at the end means
    // no match.
    for (const TextRun& run : block.runs) {
        if (!text.starts_with(run.text)) return false;
        text.remove_prefix(run.text.size());
    }
    return text.empty();
}

}  // namespace

uint64_t ParagraphCounts::count(const std::vector<DocBlock>& blocks) {
    const std::size_t known = texts_.size();
    std::size_t head = 0;
    while (head < blocks.size() && head < known && spells(blocks[head], texts_[head])) ++head;
    // Counting the head in both limits keeps a block from being claimed twice. From A B C to A X
    // C, head and tail are 1 and one block is recounted.
    std::size_t tail = 0;
    while (head + tail < blocks.size() && head + tail < known &&
           spells(blocks[blocks.size() - 1 - tail], texts_[known - 1 - tail])) {
        ++tail;
    }

    // Everything that can throw comes before the first move, so a failure leaves the
    // remembered blocks as they were.
    const std::size_t changed = blocks.size() - head - tail;
    std::vector<std::string> texts;
    std::vector<uint64_t> counts;
    texts.reserve(blocks.size());
    counts.reserve(blocks.size());
    std::vector<std::string> changed_texts;
    std::vector<uint64_t> changed_counts;
    changed_texts.reserve(changed);
    changed_counts.reserve(changed);
    for (std::size_t i = head; i < head + changed; ++i) {
        changed_texts.push_back(document::block_text(blocks[i]));
        changed_counts.push_back(editor_text::count_text_words(changed_texts.back()));
    }

    for (std::size_t i = 0; i < head; ++i) {
        texts.push_back(std::move(texts_[i]));
        counts.push_back(counts_[i]);
    }
    for (std::size_t i = 0; i < changed; ++i) {
        texts.push_back(std::move(changed_texts[i]));
        counts.push_back(changed_counts[i]);
    }
    // The tail is indexed in the old list, since an insertion or removal shifts it: with 5 known
    // blocks and a tail of 2, these are 3 and 4.
    for (std::size_t i = known - tail; i < known; ++i) {
        texts.push_back(std::move(texts_[i]));
        counts.push_back(counts_[i]);
    }
    texts_ = std::move(texts);
    counts_ = std::move(counts);
    return std::accumulate(counts_.begin(), counts_.end(), uint64_t{0});
}

}  // namespace quenbar::store
