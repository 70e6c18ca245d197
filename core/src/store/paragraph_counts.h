#pragma once
// The word counts of the paragraphs a connection saved last, so that the next save of
// the chapter counts only the paragraphs that changed. A chapter's count is the sum of
// its paragraphs' counts: the line feed that joins two paragraphs always stands
// between two word boundaries, and no rule looks across a line feed.

#include <cstdint>
#include <string>
#include <vector>

namespace quenbar {
struct DocBlock;
}

namespace quenbar::store {

class ParagraphCounts {
public:
    // The words of the blocks' texts joined by line feeds. The blocks the last call saw
    // at the start and at the end keep their counts; the rest are counted, and the
    // blocks are remembered for the next call.
    uint64_t count(const std::vector<DocBlock>& blocks);

private:
    // Kept only as the texts' own facts, never as the database's: a count can never go
    // stale, whoever writes the chapter and whether or not a save commits.
    std::vector<std::string> texts_;
    std::vector<uint64_t> counts_;
};

}  // namespace quenbar::store
