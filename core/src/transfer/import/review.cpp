/*
 * Turns a draft's chapters into the view shown for review, into storable chapter contents and
 * finally into a stored project. build_review measures the draft and words its warnings;
 * create_book runs it again to enforce the same limits, then takes the contents from
 * draft_contents. The library is locked only after everything needed from the draft has been
 * copied out.
 */
#include "transfer/import/review.h"

#include "text/blocks.h"
#include "text/editor_text.h"
#include "localization/languages.h"
#include "localization/localization.h"
#include "store/ids.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::import::review {
namespace {

constexpr uint64_t one_chapter_hint_words = 5000;
constexpr std::size_t stored_title_length = 200;
constexpr uint64_t default_target = 80000;

std::string words_label(uint64_t words) {
    const std::string count = localization::format_count(words);
    return localization::format(words == 1 ? "{count} word" : "{count} words", {{"count", count}});
}

// Cuts only between characters as next_char steps over them, so a long title is not split inside a
// multi-byte character; shorter text comes back whole.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) text_helpers::next_char(text, pos);
    return std::string(text.substr(0, pos));
}

}  // namespace

// The limit is written out in the sentence, so it has to change together with size_limit.
std::string too_large_text(uint64_t length) {
    return "This manuscript is " + localization::format_count(length) +
           " characters, over the 3,500,000 import limit. Split it into two projects and import each.";
}

DraftView build_review(const DraftState& state) {
    DraftView view;
    uint64_t words = 0;
    uint64_t length = 0;
    for (const auto& chapter : state.chapters) {
        words += chapter.word_count;
        length += text_helpers::utf16_length(blocks::to_html(chapter.blocks));
    }
    view.suggestedTitle = state.title;
    for (std::size_t i = 0; i < state.chapters.size(); ++i) {
        const auto& chapter = state.chapters[i];
        view.chapters.push_back(DraftChapter{
            .number = static_cast<uint32_t>(i + 1),
            .title = chapter.title,
            .words = words_label(chapter.word_count),
            .canJoin = i > 0,
            .joinTooltip = i == 0 ? "Nothing above to join this to"
                                  : "Join into \"" + state.chapters[i - 1].title + "\"",
        });
    }
    const std::size_t count = state.chapters.size();
    view.countLabel = std::to_string(count) + " chapter" + (count == 1 ? "" : "s");
    view.summary = "· " + words_label(words) + ". " + state.detection_note;
    view.notes = state.notes;
    view.hardWrapped = state.wrapped_source.has_value();
    // Exactly 5,000 words give no hint; 5,001 in a single chapter do.
    if (count == 1 && words > one_chapter_hint_words) {
        view.oneChapterTitle = "This came in as one chapter";
        view.oneChapterBody =
            "Open it above and click the paragraph where your second chapter starts. Chapter breaks make every later "
            "analysis more accurate, so it is worth a minute now.";
    }
    if (length > size_limit) view.tooLarge = too_large_text(length);
    if (count > chapter_limit) view.tooMany = "Too many chapters (max 400)";
    // Both limits are inclusive: 400 chapters and 3,500,000 units pass, and one more of either
    // blocks the import. A draft without chapters is not importable either, though neither warning
    // is set for it.
    view.importable = length <= size_limit && count >= 1 && count <= chapter_limit;
    view.importLabel = count == 0 ? "Import manuscript" : "Import " + view.countLabel;
    return view;
}

std::vector<DraftContent> draft_contents(const DraftState& state) {
    std::vector<DraftContent> contents;
    for (std::size_t i = 0; i < state.chapters.size(); ++i) {
        const auto& chapter = state.chapters[i];
        // Chapters without words are left out, yet numbering follows the draft: if the second of
        // three is empty, an untitled third is still stored as "Chapter 3", the number the review
        // showed.
        if (chapter.word_count == 0) continue;
        std::string title = first_characters(text_helpers::trim_white_space(chapter.title), stored_title_length);
        if (title.empty()) title = "Chapter " + std::to_string(i + 1);
        contents.push_back({std::move(title), blocks::to_html(chapter.blocks), editor_text::count_words(chapter.blocks)});
    }
    return contents;
}

// Refuses a bad language tag, then a draft over a limit, then one without words, all before the
// library is locked, so a refusal leaves nothing written.
ImportResult create_book(store::Library& library, std::shared_ptr<ImportDraft> draft, const NewBook& book) {
    const auto language = languages::parse_tag(book.manuscriptLanguage);
    if (!language) throw CoreError::refused("Invalid language tag");
    struct Material {
        std::string title;
        std::vector<DraftContent> contents;
        std::vector<std::string> notes;
    };
    // The callback returns its own copies, so nothing below refers to the draft's state once read
    // is done.
    Material material = draft->read([&](const DraftState& state) {
        const DraftView view = build_review(state);
        if (view.tooLarge) throw CoreError::refused(*view.tooLarge);
        if (view.tooMany) throw CoreError::refused(*view.tooMany);
        std::string title(text_helpers::trim_white_space(book.title));
        // The title given for the book comes first, then the draft's, then a fixed one; a title of
        // white space counts as missing.
        if (title.empty()) title = text_helpers::trim_white_space(state.title);
        if (title.empty()) title = "Untitled book";
        return Material{std::move(title), draft_contents(state), state.notes};
    });
    if (material.contents.empty()) throw CoreError::refused("No content to import");

    std::vector<store::NewChapter> chapters;
    chapters.reserve(material.contents.size());
    for (auto& content : material.contents)
        chapters.push_back({std::move(content.title), std::move(content.html), content.wordCount});
    auto lock = library.lock();
    auto& connection = lock.connection();
    const store::NewProject project{
        .title = material.title, .manuscript_language = *language, .target_word_count = default_target};
    // A negative time is raised to 0. The lock is still held when the summary of the new project
    // is read below.
    const std::string id = store::create_project_tx(connection, project, chapters, std::max<int64_t>(store::now_ms(), 0));
    return ImportResult{store::project_summary(connection, id), std::move(material.notes)};
}

}  // namespace quenbar::import::review
