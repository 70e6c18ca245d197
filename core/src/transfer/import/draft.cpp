/*
 * Applies a writer's chapter edits to an imported draft. The methods lock the draft's mutex, which
 * is not recursive, so they must not call one another. An edit changes state_ only if its
 * arguments fit and then rebuilds the review from the whole state; an index out of range returns
 * the review unchanged. Chapter and paragraph numbers are positions in the current lists, and
 * joining, splitting or leaving out a chapter shifts those after it.
 */
#include "transfer/import/draft.h"

#include "text/editor_text.h"
#include "transfer/import/review.h"
#include "transfer/import/text_reader.h"
#include "localization/localization.h"
#include "shared/text_helpers.h"

namespace quenbar::import {
namespace {

constexpr std::size_t listed_paragraphs = 40;
constexpr std::size_t split_title_length = 60;

std::string joined(const ImportBlock& block) {
    std::string text;
    for (const auto& run : block.runs) text += run.text;
    return text;
}

// Counts characters, not bytes, so the cut does not land inside a UTF-8 sequence.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) text_helpers::next_char(text, pos);
    return std::string(text.substr(0, pos));
}

// Hard-wrapped paragraphs, separated by blank lines, each become one line.
std::string unwrapped(std::string_view source) {
    // The search for "\n\n" relies on one newline form. "a\nb\n\nc" becomes "a b\nc".
    const std::string text = text_helpers::normalize_newlines(source);
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\n\n", start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph;
        std::size_t line_start = start;
        while (line_start <= end) {
            std::size_t line_end = text.find('\n', line_start);
            if (line_end == std::string::npos || line_end > end) line_end = end;
            const std::string_view line = text_helpers::trim_white_space(std::string_view(text).substr(line_start, line_end - line_start));
            if (!line.empty()) {
                if (!paragraph.empty()) paragraph += ' ';
                paragraph += line;
            }
            line_start = line_end + 1;
        }
        if (!out.empty()) out += '\n';
        out += paragraph;
        start = end + 2;
    }
    return out;
}

}  // namespace

DraftView ImportDraft::review() {
    std::lock_guard guard(mutex_);
    return review::build_review(state_);
}

// Merges a chapter into the one above, keeping its title as a level 3 heading between the two
// texts. Chapter 0 has nothing above it and is left alone.
DraftView ImportDraft::join_chapter(uint32_t chapter) {
    std::lock_guard guard(mutex_);
    auto& chapters = state_.chapters;
    if (chapter >= 1 && chapter < chapters.size()) {
        // Moved out first, because the erase destroys this element or overwrites it with the next
        // chapter.
        split::ImportChapter taken = std::move(chapters[chapter]);
        chapters.erase(chapters.begin() + chapter);
        auto& above = chapters[chapter - 1];
        above.blocks.push_back({blocks::merge_runs({{taken.title, false, false}}), ImportBlock::Kind::heading, 3});
        for (auto& block : taken.blocks) above.blocks.push_back(std::move(block));
        above.word_count = editor_text::count_words(above.blocks);
    }
    return review::build_review(state_);
}

// The given paragraph becomes the first of a new chapter placed right after this one. Paragraph 0
// is refused, as it would leave the upper chapter empty.
DraftView ImportDraft::split_chapter(uint32_t chapter, uint32_t paragraph) {
    std::lock_guard guard(mutex_);
    auto& chapters = state_.chapters;
    if (chapter < chapters.size() && paragraph >= 1 && paragraph < chapters[chapter].blocks.size()) {
        auto& source = chapters[chapter].blocks;
        split::ImportChapter added;
        added.blocks.assign(std::make_move_iterator(source.begin() + paragraph), std::make_move_iterator(source.end()));
        // The moved-from blocks must go before the words are counted.
        source.erase(source.begin() + paragraph, source.end());
        chapters[chapter].word_count = editor_text::count_words(source);
        const std::string first = joined(added.blocks.front());
        // The new title is at most the first 60 characters of that paragraph, with a fixed title
        // when it has no text.
        added.title = first_characters(text_helpers::trim_white_space(first), split_title_length);
        if (added.title.empty()) added.title = "New chapter";
        added.word_count = editor_text::count_words(added.blocks);
        // The insert can move the vector's storage, so `source` must not be used after it.
        chapters.insert(chapters.begin() + chapter + 1, std::move(added));
    }
    return review::build_review(state_);
}

// A blank title or an unknown chapter leaves the draft as it is.
DraftView ImportDraft::rename_chapter(uint32_t chapter, const std::string& title) {
    std::lock_guard guard(mutex_);
    const std::string_view trimmed = text_helpers::trim_white_space(title);
    if (chapter < state_.chapters.size() && !trimmed.empty()) state_.chapters[chapter].title = trimmed;
    return review::build_review(state_);
}

DraftView ImportDraft::leave_out_chapter(uint32_t chapter) {
    std::lock_guard guard(mutex_);
    if (chapter < state_.chapters.size()) state_.chapters.erase(state_.chapters.begin() + chapter);
    return review::build_review(state_);
}

// Rejoins the hard-wrapped source and splits it again. The chapter list is replaced, so earlier
// joins, splits, renames and removals are lost.
DraftView ImportDraft::detect_chapters() {
    std::lock_guard guard(mutex_);
    // Taking the source out makes this work once; later calls only return the review.
    if (std::optional<std::string> source = std::exchange(state_.wrapped_source, std::nullopt)) {
        split::ChapterSplit found = split::split_chapters(plain_paragraphs(unwrapped(*source)).blocks, false);
        state_.chapters = std::move(found.chapters);
        state_.detection_note = std::move(found.detection_note);
    }
    return review::build_review(state_);
}

// Lists the first 40 blocks for choosing a break. The index is the one split_chapter takes, and
// the flag is false for block 0, where a split is refused.
DraftParagraphs ImportDraft::paragraphs(uint32_t chapter) {
    std::lock_guard guard(mutex_);
    DraftParagraphs result;
    if (chapter >= state_.chapters.size()) return result;
    const auto& blocks = state_.chapters[chapter].blocks;
    for (std::size_t i = 0; i < blocks.size() && i < listed_paragraphs; ++i) {
        std::string text = blocks[i].kind == ImportBlock::Kind::sceneBreak ? "· · ·" : joined(blocks[i]);
        if (text.empty()) text = "(empty)";
        result.paragraphs.push_back({static_cast<uint32_t>(i), std::move(text), i > 0});
    }
    // With 45 blocks, 40 are listed and the note speaks of 5 more.
    if (blocks.size() > listed_paragraphs)
        result.more = "…and " + localization::format_count(blocks.size() - listed_paragraphs) +
                      " more paragraphs. A break further in is easier to make in the editor.";
    return result;
}

std::vector<DraftContent> ImportDraft::chapters() {
    std::lock_guard guard(mutex_);
    return review::draft_contents(state_);
}

}  // namespace quenbar::import
