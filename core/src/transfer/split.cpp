/*
 * Cuts a list of imported blocks into titled chapters in two stages: the first decides which block
 * indices are breaks, the second walks the blocks once and moves them into chapters. Headings
 * decide when at least two stand at the chosen level. Otherwise chapter lines in the text are
 * tried, and a lone heading counts only if those lines give fewer than two breaks. A break block
 * supplies a title and is not kept in the chapter's blocks. When no chapter with words remains,
 * the result falls back to a single chapter or to none.
 */
#include "transfer/split.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "text/editor_text.h"
#include "transfer/headings.h"
#include "shared/text_helpers.h"

namespace quenbar::split {
namespace {

using Kind = import::ImportBlock::Kind;

// Text before the first break shorter than this is a stray line, not a chapter.
constexpr uint64_t front_matter_words = 20;

// The words are counted before the blocks are moved out, and the clear leaves `collected` ready
// for the next chapter. An absent title means that no break has been met yet: 19 words are then
// dropped, 20 are kept.
void close_chapter(const std::optional<std::string>& title, std::vector<import::ImportBlock>& collected,
                   std::vector<ImportChapter>& chapters) {
    const uint64_t words = editor_text::count_words(collected);
    std::vector<import::ImportBlock> blocks = std::move(collected);
    collected.clear();
    if (!title) {
        if (words < front_matter_words) return;
        chapters.push_back({"Front Matter", std::move(blocks), words});
        return;
    }
    chapters.push_back({*title, std::move(blocks), words});
}

std::string heading_text(const import::ImportBlock& block) {
    std::string text;
    for (const auto& run : block.runs) text += run.text;
    return std::string(text_helpers::trim_white_space(text));
}

}  // namespace

ChapterSplit split_chapters(std::vector<import::ImportBlock> blocks, bool use_headings) {
    std::set<std::size_t> heading_breaks;
    std::optional<std::string> book_title;
    if (use_headings) {
        // Level 3 stands for "no usable heading", so only levels below 3 can become breaks.
        uint8_t top = 3;
        for (const auto& block : blocks)
            if (block.kind == Kind::heading && block.level < 3) top = std::min(top, block.level);
        if (top < 3)
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (blocks[i].kind == Kind::heading && blocks[i].level == top) heading_breaks.insert(i);
        // One first-level heading above several second-level ones is the book's
        // title, not a chapter: the second level holds the chapters.
        std::set<std::size_t> next_level;
        if (top == 1 && heading_breaks.size() == 1)
            for (std::size_t i = 0; i < blocks.size(); ++i)
                if (blocks[i].kind == Kind::heading && blocks[i].level == 2) next_level.insert(i);
        // With a level-1 heading at index 0 and level-2 headings at 1 and 5, the breaks change
        // from {0} to {1, 5} and block 0 gives the book title. If a level-2 heading comes first,
        // the lone heading gives no title and stays as text in its chapter.
        if (next_level.size() >= 2) {
            const std::size_t lone = *heading_breaks.begin();
            if (lone < *next_level.begin()) book_title = heading_text(blocks[lone]);
            heading_breaks = std::move(next_level);
        }
    }
    std::map<std::size_t, std::string> line_breaks;
    bool by_headings = heading_breaks.size() >= 2;
    if (!by_headings) {
        const auto lines = headings::chapter_lines(blocks);
        // Two strong lines are enough to ignore the weak ones; with fewer, strong and weak lines
        // count alike.
        const bool strong = std::count_if(lines.begin(), lines.end(), [](const auto& l) { return !l.weak; }) >= 2;
        for (const auto& line : lines)
            if (!strong || !line.weak) line_breaks.emplace(line.index, line.title);
        by_headings = !heading_breaks.empty() && line_breaks.size() < 2;
    }

    // Copied before the loop moves the blocks out, because the one-chapter fallback needs the
    // whole text, including headings used up as breaks.
    const std::vector<import::ImportBlock> original = blocks;
    std::vector<ImportChapter> chapters;
    std::optional<std::string> title;
    std::vector<import::ImportBlock> collected;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::optional<std::string> break_title;
        if (by_headings && heading_breaks.contains(i)) break_title = heading_text(blocks[i]);
        if (!by_headings)
            if (auto it = line_breaks.find(i); it != line_breaks.end()) break_title = it->second;
        if (!break_title) {
            collected.push_back(std::move(blocks[i]));
            continue;
        }
        close_chapter(title, collected, chapters);
        // The previous chapter is already closed here, so with one chapter stored an empty heading
        // becomes "Chapter 2".
        if (break_title->empty()) *break_title = "Chapter " + std::to_string(chapters.size() + 1);
        title = std::move(*break_title);
    }
    close_chapter(title, collected, chapters);
    // Two headings in a row leave the first without words, and it is removed here.
    std::erase_if(chapters, [](const ImportChapter& c) { return c.word_count == 0; });

    ChapterSplit split;
    if (book_title && !book_title->empty()) split.title = std::move(book_title);
    if (chapters.empty()) {
        split.detection_note = one_chapter_note;
        // A text of scene breaks alone, or an empty one, gives no chapter, only the note.
        if (std::any_of(original.begin(), original.end(), [](const auto& b) { return b.kind != Kind::sceneBreak; })) {
            const uint64_t words = editor_text::count_words(original);
            split.chapters.push_back({"Chapter 1", original, words});
        }
        return split;
    }
    split.chapters = std::move(chapters);
    if (by_headings) {
        split.detection_note = "Chapters came from the headings in your file.";
    } else if (!line_breaks.empty()) {
        split.detection_note = "Chapters were found from the chapter lines in your text.";
    } else {
        split.detection_note = one_chapter_note;
    }
    return split;
}

}  // namespace quenbar::split
