/*
 * Gathers a book's chapters into one document, with a jump list pointing at the block where each
 * chapter starts. The library lock and a single deferred transaction are held across all the
 * reads, so the summary, chapter list and texts belong together. Each chapter adds a heading, then
 * its parsed blocks or a placeholder.
 */
#include "transfer/export/reading_view.h"

#include "text/document.h"
#include "localization/localization.h"
#include "store/queries.h"
#include "shared/text_helpers.h"

namespace quenbar::export_ {

ReadThrough reading_view(store::Library& library, const std::string& book_id) {
    auto lock = library.lock();
    store::Transaction transaction(lock.connection(), store::Transaction::Kind::Deferred);
    const ProjectSummary book = store::project_summary(lock.connection(), book_id);
    ReadThrough view;
    uint32_t number = 0;
    for (const store::ChapterSummaryRow& chapter : store::list_chapter_summaries(lock.connection(), book_id)) {
        if (++number > 1) view.document.blocks.push_back(DocBlock{BlockType{BlockType::horizontalRule{}}, {}, {}});
        // The block count is read after the rule and before the heading, so it is the heading's
        // index. If the first chapter has three body blocks, its heading is 0, the rule is 4 and
        // the second heading is 5.
        view.chapters.push_back({chapter.id, std::to_string(number) + ".", chapter.title,
                                 localization::format_count(chapter.wordCount) + "w",
                                 static_cast<uint32_t>(view.document.blocks.size())});
        view.document.blocks.push_back(DocBlock{BlockType{BlockType::heading{2}}, {}, {TextRun{chapter.title, {}}}});
        const std::string html = store::chapter_html(lock.connection(), chapter.id);
        if (text_helpers::trim_white_space(html).empty()) {
            view.document.blocks.push_back(
                DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{"No content yet.", {Mark{Mark::italic{}}}}}});
            continue;
        }
        Document text = document::from_html(html);
        for (DocBlock& block : text.blocks) view.document.blocks.push_back(std::move(block));
    }
    transaction.commit();
    view.windowTitle = book.title + " \xE2\x80\x94 Reading view";
    view.title = book.title;
    view.wordsLabel = localization::word_count_text(book.wordCount);
    view.jumpLabel = "Jump to";
    if (view.chapters.empty()) view.empty = "No chapters to read yet";
    return view;
}

}  // namespace quenbar::export_
